#pragma once

#include <string>

namespace korvane {

// The text with its line breaks as a terminal shows them: CR LF becomes LF.
std::string TerminalText(std::string text);

}  // namespace korvane
