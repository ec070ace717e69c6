/*
 * Copies the format character by character, putting the next field in place of each placeholder.
 */
#include "midi/format_text.h"

namespace korvane {

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> fields) {
  std::string out;
  out.reserve(format.size() + 16);
  auto field = fields.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // With "%s,%s" and the single field "A" the result is "A,%s"; surplus fields are ignored.
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' &&
        field != fields.end()) {
      out += *field++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace korvane
