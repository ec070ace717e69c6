#pragma once

#include <atomic>

namespace korvane {

// The process-wide object behind a platform interface: none until the program (or a test)
// sets one. Whoever sets it keeps ownership and must keep it alive while it may be used.
template <class T>
class TProcessInstance {
 public:
  static T* Get() { return instance_.load(std::memory_order_acquire); }
  static void Set(T* instance) { instance_.store(instance, std::memory_order_release); }

 private:
  static inline std::atomic<T*> instance_{nullptr};
};

}  // namespace korvane
