/*
 * Splits a command-line item into switch name and value, and compares such a name with a known
 * one.
 */
#include "app/command_line_switch.h"

#include "base/text_helpers.h"

namespace korvane {

std::optional<TSwitch> ReadSwitch(std::string_view item) {
  if (item.starts_with("--") && item.size() > 2) {
    const std::string_view body = item.substr(2);
    // The first "=" splits, so "--a=b=c" has the value "b=c", and "--a=" has an empty value rather
    // than none.
    const size_t equals = body.find('=');
    if (equals == std::string_view::npos) return TSwitch{body, std::nullopt};
    return TSwitch{body.substr(0, equals), body.substr(equals + 1)};
  }
  // "/" followed by a folder is a path.
  if (item.starts_with('/') && item.size() > 1 && item.find('/', 1) == std::string_view::npos)
    return TSwitch{item.substr(1), std::nullopt};
  return std::nullopt;
}

bool IsSwitchName(std::string_view given, std::string_view name) {
  size_t i = 0;
  for (const char c : given) {
    if (c == '-') continue;
    if (i >= name.size() || !SameText(std::string_view(&c, 1), name.substr(i, 1))) return false;
    ++i;
  }
  // Refuses a given name that is only the beginning of the known one.
  return i == name.size();
}

}  // namespace korvane
