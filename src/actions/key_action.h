#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "actions/key_sequence.h"
#include "engine/line_buffer.h"
#include "engine/trans_action.h"

namespace korvane {

// "KAM1"/"KAM2" (and a bare key sequence): emulates a key press or a whole key sequence, a
// single key-down (optionally repeated while held) or a single key-up; incoming, it matches
// keystrokes typed anywhere on the desktop.
class TTransKeyAction : public TTransAction {
 public:
  enum : uint8_t { kPress = 0, kKeyDown = 1, kKeyUp = 2 };

  explicit TTransKeyAction(bool incoming);
  ~TTransKeyAction() override;

  void Clear() override;
  void Assign(const TTransAction& source) override;
  std::unique_ptr<TTransAction> Clone() const override;
  std::string SaveToString() const override;
  size_t LoadFromString(std::string_view text) override;
  std::string GetDescription() const override;
  // Main thread (keystroke events).
  bool MatchIncoming(TTransEventRec& event) override;
  // Dispatcher or main thread; allocates nothing unless it logs or starts a repeat.
  bool ExecuteOutgoing(TTransExecRec& record) override;
  int GetKind() const override { return kKindKeystroke; }
  int GetThreadLevel() const override { return 1; }
  int GetDirections() const override { return kDirectionIncoming | kDirectionOutgoing; }

  std::unique_ptr<TKeySequence> Sequence;
  uint8_t Mode = kPress;
  bool Repeat = false;
  uint32_t RepeatDelay = 0;  // ms before the first repetition
  int32_t RepeatSpeed = 0;   // repetitions per second

 private:
  using TTimerName = TLineBuffer<32>;
  // " InternalTimer", the first key's virtual key in hex, "1" or "0" for its extended flag.
  TTimerName RepeatTimerName() const;
  bool RepeatAtSystemDefaults() const;

  // The repeat timer this action started: its callback refers to this action.
  TTimerName startedTimer_;
  bool startedRepeat_ = false;
};

// The key repeat of the keyboard in place: 250 x (delay setting + 1) ms, speed setting + 2 c/s.
uint32_t SystemKeyRepeatDelay();
int32_t SystemKeyRepeatSpeed();

}  // namespace korvane
