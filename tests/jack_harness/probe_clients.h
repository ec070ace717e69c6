#pragma once

#include <jack/jack.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "jack_probe.h"

namespace korvane::test {

using TBytes = std::vector<uint8_t>;

// Only a broken MIDI path waits this long.
inline constexpr auto kProbePatience = std::chrono::seconds(10);

struct TTimedMessage {
  jack_nframes_t Frame;  // absolute frame time
  TBytes Bytes;
  bool operator==(const TTimedMessage&) const = default;
};

std::vector<TBytes> BytesOf(const std::vector<TTimedMessage>& messages);
// F0, `length` - 2 counting data bytes, F7.
TBytes Sysex(size_t length);

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kJackHiddenFromThreadSanitizer = true;
#else
inline constexpr bool kJackHiddenFromThreadSanitizer = false;
#endif
// The probe clients share the test's process, and JACK orders the clients' cycles through
// shared memory that the sanitizer does not see: every buffer would look raced.
inline constexpr const char* kThreadSanitizerSkip =
    "JACK's own synchronisation is invisible to ThreadSanitizer";

// Guards what a process thread records and lets the test thread wait for it.
template <class T>
class TMailbox {
 public:
  void Put(T item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
    changed_.notify_all();
  }
  // All items, once at least `count` are there; what there is after the time-out otherwise.
  std::vector<T> WaitFor(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kProbePatience, [&] { return items_.size() >= count; });
    return items_;
  }
  std::vector<T> Items() {
    std::lock_guard lock(mutex_);
    return items_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<T> items_;
};

// Another program that plays into JACK: writes queued messages in its next cycle at their
// frame offsets and records what it wrote when.
class TSender {
 public:
  // Unless `activate` is false, as a program that is still starting.
  explicit TSender(const std::string& name, bool activate = true);

  // Messages queued together go out in one cycle; offsets must not decrease.
  void Send(std::vector<std::pair<jack_nframes_t, TBytes>> messages);
  std::string PortName() const { return probe_.PortName(); }
  void RemovePort() { probe_.RemovePort(); }
  void RestorePort() { probe_.RestorePort(); }
  void Activate() { probe_.Activate(); }

  TMailbox<TTimedMessage> sent;

 private:
  void Process(void* buffer, jack_nframes_t frames, jack_nframes_t start);

  std::mutex mutex_;
  std::vector<std::pair<jack_nframes_t, TBytes>> queued_;
  TJackProbe probe_;
};

// Another program that listens: records every message its port receives, with its frame.
class TReceiver {
 public:
  explicit TReceiver(const std::string& name, bool activate = true);

  std::string PortName() const { return probe_.PortName(); }
  void RemovePort() { probe_.RemovePort(); }
  void RestorePort() { probe_.RestorePort(); }
  void Activate() { probe_.Activate(); }

  TMailbox<TTimedMessage> received;

 private:
  TJackProbe probe_;
};

}  // namespace korvane::test
