#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace korvane {

// A shared/exclusive lock that the holding thread may take again in either mode:
//  - shared inside shared never blocks, even while a writer waits (writers otherwise go
//    before new readers, so a steady stream of readers cannot starve them);
//  - shared or exclusive inside exclusive never blocks.
// Taking it exclusively while holding it only shared would wait for ourselves: that raises
// std::logic_error instead.
//
// The shared path allocates nothing and makes no system call unless it has to wait; nothing
// inside is held between calls. A thread keeps its shared holds in a small fixed table, so
// one thread may hold at most kMaxSharedHolds different locks shared at once (more raises
// std::length_error).
class TSharedLock {
 public:
  static constexpr int kMaxSharedHolds = 16;

  TSharedLock() = default;
  TSharedLock(const TSharedLock&) = delete;
  TSharedLock& operator=(const TSharedLock&) = delete;

  void LockShared();
  void UnlockShared();
  void LockExclusive();
  void UnlockExclusive();

  void Lock(bool exclusive) { exclusive ? LockExclusive() : LockShared(); }
  void Unlock(bool exclusive) { exclusive ? UnlockExclusive() : UnlockShared(); }

  // Threads waiting to take it exclusively.
  uint32_t WaitingWriters() const;

 private:
  bool OwnedByThisThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }
  void ReleaseOwnership();

  // Bits 0..15 readers holding it, 16..30 waiting writers, 31 a writer holds it.
  std::atomic<uint32_t> state_{0};
  std::atomic<std::thread::id> owner_{};
  // Holds by the owner, exclusive and shared together; touched by the owner only.
  int ownerDepth_ = 0;
};

// While one lives, the shared holds that this thread takes wait only for a thread holding the
// lock exclusively, not for threads waiting to take it. For a thread that takes shared holds
// while holding another lock that the holders may need themselves (the timer thread fires
// under its own lock): waiting behind a writer that waits for such a holder would never end.
class TSharedLockPriority {
 public:
  TSharedLockPriority();
  ~TSharedLockPriority();
  TSharedLockPriority(const TSharedLockPriority&) = delete;
  TSharedLockPriority& operator=(const TSharedLockPriority&) = delete;
};

// Holds a TSharedLock for a scope.
class TSharedLockGuard {
 public:
  TSharedLockGuard(TSharedLock& lock, bool exclusive) : lock_(lock), exclusive_(exclusive) {
    lock_.Lock(exclusive_);
  }
  ~TSharedLockGuard() { lock_.Unlock(exclusive_); }
  TSharedLockGuard(const TSharedLockGuard&) = delete;
  TSharedLockGuard& operator=(const TSharedLockGuard&) = delete;

 private:
  TSharedLock& lock_;
  bool exclusive_;
};

}  // namespace korvane
