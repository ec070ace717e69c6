#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "base/main_thread.h"
#include "support/patience.h"

namespace korvane::test {

// A main loop that counts the calls workers have handed to it, so that a test can act while a
// worker waits for the main thread.
class TWatchedLoop : public TMainThreadLoop {
 public:
  void RunOnMainAndWait(const std::function<void()>& call) override {
    ++Handovers;
    TMainThreadLoop::RunOnMainAndWait(call);
  }

  // Without serving; false when no worker got that far in time.
  bool WaitForHandovers(int count) const {
    return WaitUntil([&] { return Handovers.load() >= count; });
  }

  std::atomic<int> Handovers{0};
};

}  // namespace korvane::test
