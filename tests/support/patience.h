#pragma once

#include <chrono>
#include <thread>

#include "base/main_thread.h"

namespace korvane::test {

// How long a test waits for what another thread or process is to do before it calls the
// wait failed: long enough for a loaded machine, short enough that a broken test ends.
inline constexpr std::chrono::seconds kPatience{30};

// Yields until `done` holds or the patience runs out; returns `done`'s last answer.
template <class TDone>
bool WaitUntil(TDone done, std::chrono::steady_clock::duration patience = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return done();
    std::this_thread::yield();
  }
  return true;
}

// Serves the main loop until `done` holds or the patience runs out; returns `done`'s last
// answer.
template <class TDone>
bool ServeUntil(TMainThreadLoop& loop, TDone done,
                std::chrono::steady_clock::duration patience = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  loop.ServeUntil([&] { return done() || std::chrono::steady_clock::now() > deadline; });
  return done();
}

}  // namespace korvane::test
