#pragma once

#include <optional>
#include <string_view>

namespace korvane {

// A command-line item read as a switch. "/name" is the form of the desktop the program comes
// from, "--name" and "--name=value" the one Linux users type; both name the same switch.
struct TSwitch {
  std::string_view Name;  // without the leading "/" or "--"
  // What followed "=" in the "--name=value" form.
  std::optional<std::string_view> Value;
};

// None for an item that is no switch (a file name, a path such as "/home/me/set.kvpj").
std::optional<TSwitch> ReadSwitch(std::string_view item);

// Names compare without case and without hyphens, so "--qmidi-at-least" is "/qmidiAtLeast".
bool IsSwitchName(std::string_view given, std::string_view name);

}  // namespace korvane
