#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace korvane {

// Fills the "%s" places of a display format in order; places without a field stay as they are.
// The formats are kept whole so that they can be translated as one text.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> fields);

}  // namespace korvane
