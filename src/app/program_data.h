#pragma once

#include <string>
#include <vector>

namespace korvane {

// Where a folder that comes with the program (examples, help) may lie, in the order it is
// looked for: beside the program, beside the build folder the program runs from, and in the
// installed share folder.
std::vector<std::string> ProgramDataFolders(const std::string& programFolder,
                                            const std::string& name);

}  // namespace korvane
