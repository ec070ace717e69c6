#pragma once

#include <string>
#include <string_view>

// Older projects marked their always-active preset by its name: "(always active)" in stored
// texts, shown as "[always active]".
namespace korvane {

inline constexpr std::string_view kAlwaysActiveText = "(always active)";
inline constexpr std::string_view kAlwaysActiveDisplay = "[always active]";

// Either form, ignoring case.
bool IsAlwaysActiveName(std::string_view name);
// A stored name as it is shown: either form becomes "[always active]".
std::string AlwaysActiveDisplayName(std::string_view name);
// A shown name as it is stored: either form becomes "(always active)". Allocates nothing.
std::string_view AlwaysActiveTextName(std::string_view name);

}  // namespace korvane
