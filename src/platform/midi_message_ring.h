#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

namespace korvane {

// A bounded queue of MIDI messages of any length for many producers and one consumer. Push
// never waits and never allocates (a producer only retries its reservation when another one
// got there first). The consumer never waits either: a message that a producer is still
// writing stops reading until a later call, even if later messages are complete.
class TMidiMessageRing {
 public:
  // `cells` is rounded up to a power of two; a message takes one cell per 24 bytes.
  TMidiMessageRing(size_t cells, size_t maxMessage)
      : mask_(std::bit_ceil(std::max<size_t>(cells, 2)) - 1),
        maxMessage_(std::min(maxMessage, kFirstBytes + mask_ * kCellBytes)),
        cells_(std::make_unique<TCell[]>(mask_ + 1)) {}

  size_t MaxMessage() const { return maxMessage_; }

  // Any thread. False when the message is empty, longer than MaxMessage or does not fit now.
  bool Push(std::span<const uint8_t> bytes) { return Push({}, bytes); }

  // Any thread. One message of `prefix` followed by `bytes` (a stamp that the consumer takes
  // off again, say), so that a producer need not copy them together first. False as above,
  // `bytes` being empty or the two together too long.
  bool Push(std::span<const uint8_t> prefix, std::span<const uint8_t> bytes) {
    const size_t length = prefix.size() + bytes.size();
    if (bytes.empty() || length > maxMessage_) return false;
    const uint64_t count = CellsFor(length);
    uint64_t position = tail_.load(std::memory_order_relaxed);
    do {
      // Not a difference: a position read before the consumer moved past it would wrap round
      // and look full. The exchange below refuses such a stale position.
      if (position + count > head_.load(std::memory_order_acquire) + mask_ + 1) return false;
    } while (!tail_.compare_exchange_weak(position, position + count, std::memory_order_relaxed));

    const auto stored = static_cast<uint32_t>(length);
    std::memcpy(Cell(position).Bytes, &stored, sizeof stored);
    Store(position, 0, prefix);
    Store(position, prefix.size(), bytes);
    Cell(position).Marker.store(position + 1, std::memory_order_release);
    return true;
  }

  // Consumer only. The length of the oldest message once it is completely written.
  std::optional<size_t> FrontSize() const {
    const uint64_t position = head_.load(std::memory_order_relaxed);
    const TCell& first = Cell(position);
    if (first.Marker.load(std::memory_order_acquire) != position + 1) return std::nullopt;
    uint32_t length = 0;
    std::memcpy(&length, first.Bytes, sizeof length);
    return length;
  }

  // Consumer only, after FrontSize gave a size: copies the oldest message to `out` (that
  // many bytes) and removes it.
  void PopFront(uint8_t* out) {
    const uint64_t position = head_.load(std::memory_order_relaxed);
    const size_t length = *FrontSize();
    const size_t head = std::min(length, kFirstBytes);
    std::memcpy(out, Cell(position).Bytes + sizeof(uint32_t), head);
    size_t done = head;
    const uint64_t count = CellsFor(length);
    for (uint64_t i = 1; i < count; ++i) {
      const size_t part = std::min(length - done, kCellBytes);
      std::memcpy(out + done, Cell(position + i).Bytes, part);
      done += part;
    }
    head_.store(position + count, std::memory_order_release);
  }

 private:
  static constexpr size_t kCellBytes = 24;
  static constexpr size_t kFirstBytes = kCellBytes - sizeof(uint32_t);

  // The first cell of a message holds its length and publishes it through Marker, which is
  // the message's position + 1, so that a marker left from an earlier lap never matches.
  struct TCell {
    std::atomic<uint64_t> Marker{0};
    uint8_t Bytes[kCellBytes];
  };

  static uint64_t CellsFor(size_t length) {
    return 1 + (length > kFirstBytes ? (length - kFirstBytes + kCellBytes - 1) / kCellBytes : 0);
  }
  TCell& Cell(uint64_t position) { return cells_[position & mask_]; }
  // Copies `bytes` into the message at `position`, from its byte `offset` on.
  void Store(uint64_t position, size_t offset, std::span<const uint8_t> bytes) {
    for (size_t done = 0; done < bytes.size();) {
      const size_t at = offset + done;
      uint8_t* target = nullptr;
      size_t room = 0;
      if (at < kFirstBytes) {
        target = Cell(position).Bytes + sizeof(uint32_t) + at;
        room = kFirstBytes - at;
      } else {
        const size_t later = at - kFirstBytes;
        target = Cell(position + 1 + later / kCellBytes).Bytes + later % kCellBytes;
        room = kCellBytes - later % kCellBytes;
      }
      const size_t part = std::min(room, bytes.size() - done);
      std::memcpy(target, bytes.data() + done, part);
      done += part;
    }
  }
  const TCell& Cell(uint64_t position) const { return cells_[position & mask_]; }

  const uint64_t mask_;
  const size_t maxMessage_;
  std::unique_ptr<TCell[]> cells_;
  alignas(64) std::atomic<uint64_t> tail_{0};  // next cell to reserve
  alignas(64) std::atomic<uint64_t> head_{0};  // oldest cell not yet consumed
};

}  // namespace korvane
