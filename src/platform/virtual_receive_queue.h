#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <semaphore>
#include <span>

#include "platform/midi_message_bytes.h"
#include "platform/midi_message_ring.h"
#include "platform/virtual_bus.h"

namespace korvane {

// The messages waiting for the Receive calls of a read-side connection. Pushing never waits
// or allocates, so the bus's input thread (real time) may push; Take waits on a semaphore,
// never spins.
class TVirtualReceiveQueue {
 public:
  explicit TVirtualReceiveQueue(size_t cells = 1024) : ring_(cells, kVirtualReceiveCapacity) {}

  // Any thread. False when the message is empty, too long or does not fit now.
  bool Push(std::span<const uint8_t> bytes) {
    if (!ring_.Push(bytes)) return false;
    arrived_.release();
    return true;
  }

  // Lets a Take that waits return now.
  void Wake() { arrived_.release(); }

  // Waits up to `wait` for the oldest message and moves it into the record (whose Buffer and
  // Capacity the caller set): kVirtualOk, kVirtualNoMoreData when none came or Wake was called,
  // kVirtualBufferTooSmall (the message stays) when it does not fit.
  int Take(TVirtualReceiveRecord& record, std::chrono::milliseconds wait) {
    int result = TryTake(record);
    if (result != kVirtualNoMoreData) {
      // The message's count, so that a later wait does not end early because of it.
      if (result == kVirtualOk) (void)arrived_.try_acquire();
      return result;
    }
    if (!arrived_.try_acquire_for(wait)) return kVirtualNoMoreData;
    return TryTake(record);
  }

  // Drops the waiting messages. Not concurrently with pushes that must stay.
  void Clear() {
    std::lock_guard lock(taking_);
    while (ring_.FrontSize()) {
      ring_.PopFront(discard_);
      (void)arrived_.try_acquire();
    }
  }

 private:
  int TryTake(TVirtualReceiveRecord& record) {
    // Receive threads of a connection and of the next one may overlap for a moment.
    std::lock_guard lock(taking_);
    const auto size = ring_.FrontSize();
    if (!size) return kVirtualNoMoreData;
    if (record.Buffer == nullptr || *size > static_cast<size_t>(record.Capacity))
      return kVirtualBufferTooSmall;
    ring_.PopFront(record.Buffer);
    if (IsLongMessageStart(record.Buffer[0])) {
      record.Kind = 2;
      record.Length = static_cast<int32_t>(*size);
    } else {
      record.Kind = 1;
      record.Short = PackShortMessage(record.Buffer, *size);
    }
    return kVirtualOk;
  }

  TMidiMessageRing ring_;
  std::counting_semaphore<> arrived_{0};
  std::mutex taking_;  // taken by consumers only
  uint8_t discard_[kVirtualReceiveCapacity];
};

}  // namespace korvane
