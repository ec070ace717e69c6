#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "midi/midi_send_target.h"

namespace korvane::bench {

// Counts the short messages an engine sends, from any thread; sends nowhere.
class TCountingTarget : public TMidiSendTarget {
 public:
  bool SendShort(const TMidiAliasList*, uint32_t) override {
    sent.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  bool SendLong(const TMidiAliasList*, const uint8_t*, size_t) override { return true; }
  std::atomic<int64_t> sent{0};
};

}  // namespace korvane::bench
