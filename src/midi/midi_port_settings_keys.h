#pragma once

#include <string>
#include <string_view>

namespace korvane {

// The settings sections of the wanted ports and their indexed keys.
inline constexpr std::string_view kMidiInSection = "MIDI.in";
inline constexpr std::string_view kMidiOutSection = "MIDI.out";

inline std::string PortNameKey(int n) {
  return "Name" + std::to_string(n);
}

inline std::string PortOptionsKey(int n) {
  return "Options" + std::to_string(n);
}

}  // namespace korvane
