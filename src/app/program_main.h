#pragma once

#include <functional>
#include <optional>

#include "app/headless_options.h"

namespace korvane {

// The program with windows, given by the GUI's main: runs it to its end and returns the exit
// status; none when no display could be opened (nothing has started then).
using TWindowedRun =
    std::function<std::optional<int>(const THeadlessOptions& options, int& argc, char** argv)>;

// The program: reads the options (--help, --version, usage errors), catches the stop signals,
// registers the actions, then runs with windows unless `windowed` is none, --headless or a
// replay asks for none, or no display opens; without windows it runs headless and says why on
// standard error when windows were not declined.
int ProgramMain(int argc, char** argv, const TWindowedRun& windowed);

}  // namespace korvane
