/*
 * Recognises both spellings of the always-active name and converts between them, passing other
 * names through unchanged.
 */
#include "engine/always_active_name.h"

#include "base/text_helpers.h"

namespace korvane {

bool IsAlwaysActiveName(std::string_view name) {
  return SameText(name, kAlwaysActiveText) || SameText(name, kAlwaysActiveDisplay);
}

std::string AlwaysActiveDisplayName(std::string_view name) {
  return std::string(IsAlwaysActiveName(name) ? kAlwaysActiveDisplay : name);
}

std::string_view AlwaysActiveTextName(std::string_view name) {
  // Any other name comes back as the caller's own view.
  return IsAlwaysActiveName(name) ? kAlwaysActiveText : name;
}

}  // namespace korvane
