#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actions/key_event.h"

namespace korvane {

using TKeyList = std::vector<std::unique_ptr<TKeyEvent>>;

// Keys pressed and released in order, with the text form "KSQ1" (and the older "Key "), a
// readable rendering and emulation through the process-wide keyboard.
//
// Edited on the main thread. Play, PressFirstKey and ReleaseFirstKey only read the events and
// allocate nothing, so that the dispatcher and timer threads may call them while the sequence
// is not being edited.
class TKeySequence {
 public:
  // Main thread, after every change of the events.
  using TChangeHandler = std::function<void(TKeySequence& sequence)>;

  TKeySequence() = default;
  TKeySequence(const TKeySequence&) = delete;
  TKeySequence& operator=(const TKeySequence&) = delete;

  void Assign(const TKeySequence& source);
  std::string SaveToString() const;
  // Returns the number of characters read; raises EReadError and keeps the events on malformed
  // text. The single-key mode is not applied.
  size_t LoadFromString(std::string_view text);
  std::string DisplayText() const;
  // Sends the events in order, then releases every key that is still pressed. Always true.
  bool Play() const;
  std::unique_ptr<TKeySequence> Clone() const;

  int Count() const { return static_cast<int>(keys_.size()); }
  const TKeyEvent& Item(int index) const { return *keys_[static_cast<size_t>(index)]; }
  // Unless the record is an auto-repeat key-down.
  void AddCapturedKey(const TKeyStrokeInfo& info);
  void AddEvent(std::unique_ptr<TKeyEvent> event);
  // The last key-down with the key-up of the same key after it.
  void RemoveLastKeyPress();
  void Clear();
  bool SingleKey() const { return singleKey_; }
  // Switching on keeps only the first event, as a key-down.
  void SetSingleKey(bool on);
  // The first event's key-down or key-up, whatever the event says; nothing when empty.
  bool PressFirstKey() const;
  bool ReleaseFirstKey() const;

  TChangeHandler OnChange;

 private:
  void Changed();
  void SendFirstKey(bool up) const;

  TKeyList keys_;
  bool singleKey_ = false;
  // The events still pressed after the last one has been sent, in the order to release them.
  std::vector<size_t> leftPressed_;
};

}  // namespace korvane
