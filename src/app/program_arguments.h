#pragma once

#include <string>
#include <vector>

namespace korvane {

// The parameters the program was started with (without the program name), as the controller's
// command-line steps read them. Main thread.
const std::vector<std::string>& ProgramArguments();
// Also forgets what IsCloseMode found in the previous parameters.
void SetProgramArguments(std::vector<std::string> arguments);

// Whether the program is only to do what its command line says and end: "/close" or "--close"
// (any case) among the parameters, looked for once, or close mode switched on by the command line.
bool IsCloseMode();
void SetCloseMode();

}  // namespace korvane
