#pragma once

#include <string>
#include <string_view>

namespace korvane {

// "C4" for 60, "C-1" for 0, "G9" for 127; empty outside 0..127.
std::string NoteName(int note);

// The controller's name, "Controller %s" with the number for one without a name, empty
// outside 0..127.
std::string ControllerName(int controller);

// "Controller %s" with the given text, for a controller number that is not a number.
std::string UnnamedControllerText(std::string_view number);

}  // namespace korvane
