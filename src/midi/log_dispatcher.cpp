#include "midi/log_dispatcher.h"

#include <algorithm>

#include "base/main_thread.h"

namespace korvane {

TLogDispatcher::TLogDispatcher(TMainThreadInvoker& mainThread, TLogOutput* onLine)
    : mainThread_(mainThread),
      onLine_(onLine),
      slots_(std::make_unique<std::array<TSlot, kSlotCount>>()),
      thread_([this] { Run(); }) {}

// A delivery served meanwhile drops its line: the handler may be going away as well.
TLogDispatcher::~TLogDispatcher() {
  onLine_.store(nullptr, std::memory_order_release);
  terminated_.store(true, std::memory_order_release);
  event_.Set();
  mainThread_.ServeUntil([this] { return finished_.load(std::memory_order_acquire); });
  thread_.join();
}

void TLogDispatcher::LogLine(std::string_view text) {
  {
    std::lock_guard lock(lock_);
    if (queued_ < kSlotCount) {
      TSlot& slot = (*slots_)[writeIndex_];
      slot.Length = static_cast<uint8_t>(std::min(text.size(), kMaxLineLength));
      std::copy_n(text.data(), slot.Length, slot.Text);
      ++queued_;
      writeIndex_ = (writeIndex_ + 1) % kSlotCount;
    }
  }
  event_.Set();
}

void TLogDispatcher::SetOnLine(TLogOutput* onLine) {
  onLine_.store(onLine, std::memory_order_release);
}

int TLogDispatcher::Queued() const {
  std::lock_guard lock(lock_);
  return queued_;
}

void TLogDispatcher::Run() {
  while (!terminated_.load(std::memory_order_acquire)) {
    while (!terminated_.load(std::memory_order_acquire)) {
      const TSlot* slot = NextLine();
      if (slot == nullptr) break;
      Deliver(*slot);
      CountOff();
    }
    event_.Wait(kWakeUpTimeout);
  }
  finished_.store(true, std::memory_order_release);
}

// The slot is read outside the lock: writers leave it alone until it has been counted off.
const TLogDispatcher::TSlot* TLogDispatcher::NextLine() {
  std::lock_guard lock(lock_);
  return queued_ > 0 ? &(*slots_)[readIndex_] : nullptr;
}

void TLogDispatcher::CountOff() {
  std::lock_guard lock(lock_);
  --queued_;
  readIndex_ = (readIndex_ + 1) % kSlotCount;
}

// A failing handler, or a failing hand-over, loses this line only.
void TLogDispatcher::Deliver(const TSlot& slot) {
  if (onLine_.load(std::memory_order_acquire) == nullptr) return;
  try {
    mainThread_.RunOnMainAndWait([this, &slot] {
      TLogOutput* onLine = onLine_.load(std::memory_order_acquire);
      if (onLine == nullptr) return;
      try {
        onLine->LogLine({slot.Text, slot.Length});
      } catch (...) {
      }
    });
  } catch (...) {
  }
}

}  // namespace korvane
