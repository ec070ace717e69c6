/*
 * Exercises the shared/exclusive lock from several threads: readers together, writers alone,
 * nested holds by one thread, refused upgrades and the limit on locks held at once. Tests that
 * need a blocked writer start one and poll WaitingWriters() until it is queued. Several failures
 * would show up as a hang and not as a failed check.
 */
#include "engine/shared_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/alloc_counter.h"

namespace korvane {
namespace {

// Spins without a time limit, so it must be called after the writer thread has been started.
void WaitUntilAWriterWaits(const TSharedLock& lock) {
  while (lock.WaitingWriters() == 0)
    std::this_thread::yield();
}

TEST(SharedLock, ReadersHoldItTogether) {
  TSharedLock lock;
  constexpr int kReaders = 4;
  std::latch allInside(kReaders);
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.emplace_back([&] {
      TSharedLockGuard guard(lock, false);
      // Returns only once every reader holds the lock at the same time.
      allInside.arrive_and_wait();
    });
  }
  for (std::thread& reader : readers)
    reader.join();
}

// Each thread writes in a quarter of its 2000 rounds, 500 times, so four threads give 2000. The
// counters are plain ints, and a reader that got in between the two increments would see them
// differ.
TEST(SharedLock, WritersExcludeEveryone) {
  TSharedLock lock;
  int first = 0;
  int second = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if ((i + t) % 4 == 0) {
          TSharedLockGuard write(lock, true);
          ++first;
          ++second;
        } else {
          TSharedLockGuard read(lock, false);
          EXPECT_EQ(first, second);
        }
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(first, 2000);
}

TEST(SharedLock, ReadInsideReadWhileAWriterWaits) {
  TSharedLock lock;
  std::atomic<bool> written{false};
  lock.LockShared();
  std::thread writer([&] {
    TSharedLockGuard guard(lock, true);
    written = true;
  });
  WaitUntilAWriterWaits(lock);
  lock.LockShared();  // would wait for the writer, which waits for us, were it not re-entrant
  EXPECT_FALSE(written);
  lock.UnlockShared();
  EXPECT_FALSE(written);
  lock.UnlockShared();
  writer.join();
  EXPECT_TRUE(written);
}

// The nested shared hold outlasts both exclusive ones, so the reader gets in only after the last
// unlock, whatever the order of release.
TEST(SharedLock, OwnerMayTakeItAgainInEitherMode) {
  TSharedLock lock;
  std::atomic<bool> read{false};
  lock.LockExclusive();
  lock.LockShared();
  lock.LockExclusive();
  std::thread reader([&] {
    TSharedLockGuard guard(lock, false);
    read = true;
  });
  lock.UnlockExclusive();
  lock.UnlockExclusive();
  EXPECT_FALSE(read) << "still held through the nested shared hold";
  lock.UnlockShared();
  reader.join();
  EXPECT_TRUE(read);
}

// Waiting here would never end, since the writer would wait for its own shared hold; hence an
// exception.
TEST(SharedLock, UpgradeIsRefused) {
  TSharedLock lock;
  TSharedLockGuard read(lock, false);
  EXPECT_THROW(lock.LockExclusive(), std::logic_error);
}

TEST(SharedLock, SharedPathAllocatesNothing) {
  TSharedLock lock;
  TSharedLock other;
  test::TAllocationCounter counter;
  lock.LockShared();
  other.LockShared();
  lock.LockShared();
  lock.UnlockShared();
  other.UnlockShared();
  lock.UnlockShared();
  EXPECT_EQ(counter.Count(), 0u);
}

TEST(SharedLock, TooManyLocksHeldAtOnceAreRefused) {
  std::vector<TSharedLock> locks(TSharedLock::kMaxSharedHolds + 1);
  for (int i = 0; i < TSharedLock::kMaxSharedHolds; ++i)
    locks[i].LockShared();
  EXPECT_THROW(locks.back().LockShared(), std::length_error);
  for (int i = 0; i < TSharedLock::kMaxSharedHolds; ++i)
    locks[i].UnlockShared();
  // Succeeds only if the refused attempt left no hold behind on this lock.
  TSharedLockGuard now(locks.back(), true);
}

}  // namespace
}  // namespace korvane
