/*
 * Maps port type values to display text and screens alias names: "Synth 1" passes, while a name
 * with a quote in it does not.
 */
#include "midi/midi_alias.h"

namespace korvane {

std::string PortTypeName(int type) {
  switch (type) {
    case kAliasNone:
      return "None";
    case kAliasMidiIn:
      return "MIDI IN";
    case kAliasMidiOut:
      return "MIDI OUT";
    case kAliasSerial:
      return "Serial Port";
    default:
      return {};
  }
}

bool IsValidAliasName(std::string_view name) {
  return !name.empty() && name.find('"') == std::string_view::npos;
}

}  // namespace korvane
