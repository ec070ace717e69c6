/*
 * Implements the lock on one atomic word that holds the reader count, the number of waiting
 * writers and the writer bit. A thread-local table records which locks this thread holds shared
 * and how deeply, so the word counts a thread once however often it nests. Both lock functions
 * deal with nested holds first, then loop between waiting for a change and trying to swap in the
 * new state.
 */
#include "engine/shared_lock.h"

#include <array>
#include <stdexcept>

namespace korvane {

namespace {

// For example, 0x00020003 means three threads hold it shared while two writers wait.
constexpr uint32_t kReaderMask = 0x0000FFFF;
constexpr uint32_t kWaitingUnit = 1u << 16;
constexpr uint32_t kWaitingMask = 0x7FFF0000;
constexpr uint32_t kWriterHolds = 1u << 31;

struct TSharedHold {
  const TSharedLock* Lock;
  uint32_t Depth;
};

// Plain data, so the table lives in static thread storage and costs no allocation.
thread_local std::array<TSharedHold, TSharedLock::kMaxSharedHolds> tHolds{};
thread_local int tHoldCount = 0;
thread_local int tPriorityDepth = 0;

TSharedHold* FindHold(const TSharedLock* lock) {
  for (int i = 0; i < tHoldCount; ++i) {
    if (tHolds[i].Lock == lock) return &tHolds[i];
  }
  return nullptr;
}

}  // namespace

void TSharedLock::LockShared() {
  // Must come first: the owner would otherwise wait for its own writer bit.
  if (OwnedByThisThread()) {
    ++ownerDepth_;
    return;
  }
  if (TSharedHold* hold = FindHold(this)) {
    ++hold->Depth;
    return;
  }
  if (tHoldCount == kMaxSharedHolds) {
    throw std::length_error("Too many shared locks held by one thread");
  }
  // Waiting writers normally hold up new readers; under TSharedLockPriority only an actual holder
  // does.
  const uint32_t blockers = tPriorityDepth > 0 ? kWriterHolds : kWriterHolds | kWaitingMask;
  uint32_t state = state_.load(std::memory_order_relaxed);
  for (;;) {
    if ((state & blockers) != 0) {
      state_.wait(state, std::memory_order_relaxed);
      // A failed exchange also reloads state, so both paths test a fresh value on the next turn.
      state = state_.load(std::memory_order_relaxed);
    } else if (state_.compare_exchange_weak(state, state + 1, std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
      break;
    }
  }
  tHolds[tHoldCount++] = {this, 1};
}

void TSharedLock::UnlockShared() {
  if (OwnedByThisThread()) {
    if (--ownerDepth_ == 0) ReleaseOwnership();
    return;
  }
  TSharedHold* hold = FindHold(this);
  if (hold == nullptr)
    throw std::logic_error("Shared lock released by a thread that does not hold it");
  // When the last hold ends, the table's last entry moves into the freed place; FindHold does not
  // depend on the order.
  if (--hold->Depth > 0) return;
  *hold = tHolds[--tHoldCount];
  uint32_t previous = state_.fetch_sub(1, std::memory_order_release);
  // previous is the value before the subtraction, so a count of 1 means that the last reader has
  // just left. All are woken because blocked readers wait on the same word, and waking just one
  // might miss the writer.
  if ((previous & kReaderMask) == 1 && (previous & kWaitingMask) != 0) state_.notify_all();
}

void TSharedLock::LockExclusive() {
  if (OwnedByThisThread()) {
    ++ownerDepth_;
    return;
  }
  if (FindHold(this) != nullptr) {
    throw std::logic_error("Exclusive lock requested by a thread that holds it shared");
  }
  // From here on new readers without priority stay out. The exchange below turns the waiting mark
  // into ownership: 0x00010000 becomes 0x80000000.
  uint32_t state = state_.fetch_add(kWaitingUnit, std::memory_order_relaxed) + kWaitingUnit;
  for (;;) {
    if ((state & (kWriterHolds | kReaderMask)) != 0) {
      state_.wait(state, std::memory_order_relaxed);
      state = state_.load(std::memory_order_relaxed);
    } else if (state_.compare_exchange_weak(state, (state - kWaitingUnit) | kWriterHolds,
                                            std::memory_order_acquire, std::memory_order_relaxed)) {
      break;
    }
  }
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  ownerDepth_ = 1;
}

void TSharedLock::UnlockExclusive() {
  if (!OwnedByThisThread()) {
    throw std::logic_error("Exclusive lock released by a thread that does not hold it");
  }
  if (--ownerDepth_ == 0) ReleaseOwnership();
}

uint32_t TSharedLock::WaitingWriters() const {
  return (state_.load(std::memory_order_relaxed) & kWaitingMask) / kWaitingUnit;
}

TSharedLockPriority::TSharedLockPriority() {
  // A counter rather than a flag, so the end of an inner scope leaves an outer one in force.
  ++tPriorityDepth;
}

TSharedLockPriority::~TSharedLockPriority() {
  --tPriorityDepth;
}

void TSharedLock::ReleaseOwnership() {
  // Cleared before the writer bit is dropped; afterwards the next writer may already have stored
  // its own id, which this would wipe out.
  owner_.store(std::thread::id(), std::memory_order_relaxed);
  // Removes the writer bit alone, so writers that queued up meanwhile remain counted.
  state_.fetch_and(~kWriterHolds, std::memory_order_release);
  state_.notify_all();
}

}  // namespace korvane
