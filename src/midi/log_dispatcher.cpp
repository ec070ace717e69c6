#include "midi/log_dispatcher.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/main_thread.h"

namespace korvane {

namespace {

// A line of the longest length takes this many of the ring's cells.
constexpr size_t kCellsPerLine = 5;

}  // namespace

TLogDispatcher::TLogDispatcher(TMainThreadInvoker& mainThread, TLogOutput* onLine)
    : mainThread_(mainThread),
      onLine_(onLine),
      ring_(kSlotCount * kCellsPerLine, kMaxLineLength + 1),
      thread_([this] { Run(); }) {}

// A delivery served meanwhile drops its line: the handler may be going away as well.
TLogDispatcher::~TLogDispatcher() {
  onLine_.store(nullptr, std::memory_order_release);
  terminated_.store(true);
  WakeUp();
  mainThread_.ServeUntil([this] { return finished_.load(std::memory_order_acquire); });
  thread_.join();
}

void TLogDispatcher::LogLine(std::string_view text) {
  if (queued_.fetch_add(1, std::memory_order_acq_rel) >= kSlotCount) {
    queued_.fetch_sub(1, std::memory_order_acq_rel);
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // Ended by a byte of its own, since the ring takes no empty message.
  static constexpr uint8_t kEnd = 0;
  const size_t length = std::min(text.size(), kMaxLineLength);
  if (!ring_.Push({reinterpret_cast<const uint8_t*>(text.data()), length}, {&kEnd, 1})) {
    queued_.fetch_sub(1, std::memory_order_acq_rel);
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  WakeUp();
}

void TLogDispatcher::WakeUp() {
  if (pending_.exchange(1) == 0) pending_.notify_one();
}

void TLogDispatcher::SetOnLine(TLogOutput* onLine) {
  onLine_.store(onLine, std::memory_order_release);
}

int TLogDispatcher::Queued() const {
  return queued_.load(std::memory_order_acquire);
}

bool TLogDispatcher::RoomForLine() const {
  if (queued_.load(std::memory_order_acquire) < kSlotCount) return true;
  dropped_.fetch_add(1, std::memory_order_relaxed);
  return false;
}

void TLogDispatcher::Run() {
  std::array<uint8_t, kMaxLineLength + 1> line{};
  while (!terminated_.load(std::memory_order_acquire)) {
    // Cleared before reading, so that a line pushed meanwhile wakes the next wait.
    pending_.store(0);
    while (!terminated_.load(std::memory_order_acquire)) {
      const auto size = ring_.FrontSize();
      if (!size) break;
      ring_.PopFront(line.data());
      Deliver({reinterpret_cast<const char*>(line.data()), *size - 1});
      // Told before the last queued line is counted off, so that a drained log has said it.
      const uint64_t dropped = dropped_.load(std::memory_order_relaxed);
      if (dropped > 0 && queued_.load(std::memory_order_acquire) == 1) {
        dropped_.fetch_sub(dropped, std::memory_order_relaxed);
        char note[48];
        const int length = std::snprintf(note, sizeof note, "%llu log lines dropped",
                                         static_cast<unsigned long long>(dropped));
        Deliver({note, static_cast<size_t>(length)});
      }
      queued_.fetch_sub(1, std::memory_order_acq_rel);
    }
    // The end may have come after the check above and been flagged before the clearing (its
    // wake-up then notified nobody): look again before sleeping. In one total order with the
    // flag and the clearing, this load sees an end flagged before the clearing.
    if (terminated_.load()) break;
    pending_.wait(0);
  }
  finished_.store(true, std::memory_order_release);
}

// A failing handler, or a failing hand-over, loses this line only.
void TLogDispatcher::Deliver(std::string_view line) {
  if (onLine_.load(std::memory_order_acquire) == nullptr) return;
  try {
    mainThread_.RunOnMainAndWait([this, line] {
      TLogOutput* onLine = onLine_.load(std::memory_order_acquire);
      if (onLine == nullptr) return;
      try {
        onLine->LogLine(line);
      } catch (...) {
      }
    });
  } catch (...) {
  }
}

}  // namespace korvane
