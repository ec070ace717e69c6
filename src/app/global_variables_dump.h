#pragma once

#include <string>
#include <vector>

namespace korvane {

class TGlobals;

// The log window's listing of the global variables: an empty line, the heading, then the
// non-zero globals in index order as "name=value" with two blanks after each, 7 on the first
// line and 8 on each further one, the last line written as it stands (an empty one when nothing
// is pending), and "(none)" when every global is 0.
std::vector<std::string> GlobalVariablesDump(const TGlobals& globals);

}  // namespace korvane
