/*
 * Translates virtual MIDI bus result codes to text through a table indexed by the code.
 */
#include "midi/virtual_midi_errors.h"

#include <array>

namespace korvane {

std::string VirtualErrorText(int code) {
  static constexpr std::array<const char*, 19> kTexts = {
      "No error",
      "invalid parameter",
      "already exists",
      "port does not exist",
      "still connected",
      "invalid handle",
      "not open for output",
      "not open for input",
      "not enough system resources",
      "unknown IO error",
      "no more data",
      "already connected",
      "not connected",
      "error connecting to virtual MIDI bus",
      "error installing virtual MIDI bus",
      "error removing virtual MIDI bus",
      "buffer too small",
      nullptr,
      "driver version mismatch",
  };
  // The table covers 0 to 18 and has no text for 17; that code, negative ones and those from 19 up
  // get the numbered text, such as "unknown error code 17".
  if (code >= 0 && code < static_cast<int>(kTexts.size()) && kTexts[code] != nullptr)
    return kTexts[code];
  return "unknown error code " + std::to_string(code);
}

}  // namespace korvane
