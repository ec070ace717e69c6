#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace korvane {

// An event that lets one waiter through per Set: a Set with nobody waiting is kept for the
// next Wait. Set takes a mutex for a moment and never waits otherwise.
class TAutoResetEvent {
 public:
  void Set() {
    {
      std::lock_guard lock(mutex_);
      signaled_ = true;
    }
    changed_.notify_one();
  }

  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return signaled_; });
    signaled_ = false;
  }

  // True when set, false when the time ran out first.
  bool Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [this] { return signaled_; })) return false;
    signaled_ = false;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signaled_ = false;
};

}  // namespace korvane
