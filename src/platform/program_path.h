#pragma once

#include <string>

namespace korvane {

// The full path of the running program file, with symbolic links resolved; empty when the
// system cannot tell.
std::string RunningProgramPath();

}  // namespace korvane
