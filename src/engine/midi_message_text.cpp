/*
 * Renders a MIDI message as a string through a fixed-size line buffer.
 */
#include "engine/midi_message_text.h"

namespace korvane {

std::string MessageText(const uint8_t* bytes, size_t count) {
  TLineBuffer<128> line;
  return std::string(AppendMessageText(line, bytes, count).View());
}

}  // namespace korvane
