#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace korvane {

// Owns items that the main thread appends and any thread reads, without a lock: items never
// move and are freed only with the list. Holds at most kCapacity items.
template <class T, size_t kCapacity>
class TAppendOnlyList {
 public:
  // Any thread.
  size_t Count() const { return count_.load(std::memory_order_acquire); }
  // Any thread; none past the end.
  T* Get(size_t index) const {
    return index < Count() ? slots_[index].load(std::memory_order_relaxed) : nullptr;
  }

  // Main thread. False, and the item is dropped, when the list is full.
  bool Append(std::unique_ptr<T> item) {
    const size_t count = owned_.size();
    if (count >= kCapacity) return false;
    slots_[count].store(item.get(), std::memory_order_relaxed);
    owned_.push_back(std::move(item));
    count_.store(count + 1, std::memory_order_release);
    return true;
  }

 private:
  std::vector<std::unique_ptr<T>> owned_;
  std::array<std::atomic<T*>, kCapacity> slots_{};
  std::atomic<size_t> count_{0};
};

}  // namespace korvane
