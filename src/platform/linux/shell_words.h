#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Splits a parameter text into arguments as a POSIX shell splits a simple command's words,
// without running one: blanks separate words; single quotes keep everything up to the next
// single quote; double quotes keep everything but let a backslash escape $ ` " \ and a line
// break; outside quotes a backslash keeps the next character (and drops a line break).
// Nothing is expanded and no character is an operator: $(...), ;, |, >, * and ~ stay as they
// are. None when a quote is not closed.
std::optional<std::vector<std::string>> SplitShellWords(std::string_view text);

}  // namespace korvane
