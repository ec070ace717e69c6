#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/variables.h"

namespace korvane {

// Widths of a format specifier above this are not padded; they add an error line instead.
constexpr int kMaxFormatWidth = 1024;

// Expands the variables embedded in `text` between percent characters ("%pp%", "%05d pp%",
// "%X ga%", "%c pp%"; "%%" is a percent character). Each problem found adds one line to
// `errors` when given; the result is produced in any case. Any thread.
std::string FormatVariableText(std::string_view text, const TLocals& locals,
                               const TGlobals& globals, std::vector<std::string>* errors);

}  // namespace korvane
