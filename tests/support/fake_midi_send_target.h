#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "midi/midi_send_target.h"

namespace korvane::test {

// Records every send. Short sends allocate nothing while fewer than `capacity` are recorded,
// so allocation tests may send through it.
class TFakeMidiSendTarget : public TMidiSendTarget {
 public:
  struct TSent {
    const TMidiAliasList* Aliases = nullptr;
    bool Long = false;
    uint32_t Message = 0;       // short sends
    std::vector<uint8_t> Data;  // long sends
  };

  explicit TFakeMidiSendTarget(size_t capacity = 64) { Sent.reserve(capacity); }

  bool SendShort(const TMidiAliasList* aliases, uint32_t message) override {
    Sent.push_back({aliases, false, message, {}});
    return PortOpen;
  }

  bool SendLong(const TMidiAliasList* aliases, const uint8_t* data, size_t length) override {
    Sent.push_back({aliases, true, 0, std::vector<uint8_t>(data, data + length)});
    return PortOpen;
  }

  // What the sends report: whether an open port took the message.
  bool PortOpen = true;
  std::vector<TSent> Sent;
};

}  // namespace korvane::test
