#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/shared_lock.h"
#include "engine_test_support.h"

namespace korvane {
namespace {

using test::WaitUntil;

// The timer thread fires under its own lock; a walk that waits behind a writer who waits for
// a holder needing that timer lock would never end.
TEST(SharedLockPriority, SharedHoldGoesAheadOfAWaitingWriter) {
  TSharedLock lock;
  lock.LockShared();
  std::thread writer([&] {
    lock.LockExclusive();
    lock.UnlockExclusive();
  });
  ASSERT_TRUE(WaitUntil([&] { return lock.WaitingWriters() == 1; }));

  std::atomic<bool> held{false};
  std::thread prioritised([&] {
    TSharedLockPriority priority;
    lock.LockShared();
    held = true;
    lock.UnlockShared();
  });
  const bool passed = WaitUntil([&] { return held.load(); });
  lock.UnlockShared();
  prioritised.join();
  writer.join();
  EXPECT_TRUE(passed);
}

}  // namespace
}  // namespace korvane
