#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace korvane {

// A handler that the main thread sets while a notification thread of a back end calls it. A
// call in progress ends before Set returns, so what the old handler used may go after Set.
// Not for real-time threads: Call takes a lock.
class TLockedHandler {
 public:
  void Set(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }
  void Call() {
    std::lock_guard lock(mutex_);
    if (handler_) handler_();
  }

 private:
  std::mutex mutex_;
  std::function<void()> handler_;
};

}  // namespace korvane
