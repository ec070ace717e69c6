#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "midi/midi_alias.h"

// Names and value forms shared by the readers and writers of project files.
namespace korvane {

inline constexpr std::string_view kProjectSection = "Project";
inline constexpr std::string_view kPresetSectionPrefix = "Preset.";
inline constexpr std::string_view kRoutesSection = "MIDI.routes";
inline constexpr int kProjectFileVersion = 2;

inline constexpr std::string_view kDefaultInPortsKey = "DefaultInPorts";
inline constexpr std::string_view kDefaultOutPortsKey = "DefaultOutPorts";

// Key + n ("Name0", "Options12").
std::string IndexedKey(std::string_view key, int n);

// True when the first character is "1", "T", "Y", "t" or "y"; a missing value is false.
bool ReadFileBool(const std::string* value);
inline const char* FileBoolText(bool value) {
  return value ? "1" : "0";
}

// A port alias list text of the given direction. Raises EReadError for a damaged list.
TMidiAliasList ReadPortList(std::string_view text, uint8_t type);
std::string PortListText(const TMidiAliasList& list, uint8_t type);

}  // namespace korvane
