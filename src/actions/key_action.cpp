/*
 * Matches incoming keystrokes against the first event of a key sequence, and sends keys out as a
 * whole sequence, a key-down or a key-up. A key-down with Repeat starts a timer that presses the
 * key again, and a key-up kills the timer of that name. The name is made from the key alone, so
 * the two may be separate actions. Loading sets Mode and the sequence's single-key mode together,
 * because the key-down and key-up modes work on the first event only.
 */
#include "actions/key_action.h"

#include <algorithm>

#include "base/errors.h"
#include "base/process_instance.h"
#include "base/text_helpers.h"
#include "engine/event_records.h"
#include "engine/timer_manager.h"
#include "engine/translate_params.h"
#include "platform/keyboard.h"

namespace korvane {

namespace {

constexpr const char* kUndefinedType = "Undefined type of Key Action";
constexpr const char* kIllegalRepeat = "Illegal key repeat values";
constexpr uint32_t kMaxRepeatDelay = 60000;
constexpr int32_t kMaxRepeatSpeed = 255;

// The keyboard in place now: a keyboard that comes later (a display opened after the first key
// action) is not hidden behind the one, or the none, that was there before.
TKeyRepeatSettings SystemRepeat() {
  if (TKeyboard* keyboard = GetKeyboard()) {
    if (auto system = keyboard->RepeatSettings()) return *system;
  }
  return {};
}

// The mode is the digit behind the four-character tag, at position 5 counted from 1. Only 0 to 2
// are accepted, so Mode cannot be loaded with a value that the switches below do not handle.
int32_t ReadMode(std::string_view text) {
  const int32_t mode = ReadHexAt(text, 5, 1);
  if (mode < 0 || mode > TTransKeyAction::kKeyUp) throw EReadError(kUndefinedType);
  return mode;
}

}  // namespace

uint32_t SystemKeyRepeatDelay() {
  // A delay setting of 1 gives 250 * 2 = 500 ms.
  return 250 * (SystemRepeat().Delay + 1);
}

int32_t SystemKeyRepeatSpeed() {
  return static_cast<int32_t>(SystemRepeat().Speed) + 2;
}

TTransKeyAction::TTransKeyAction(bool incoming) : TTransAction(incoming) {
  Clear();
}

TTransKeyAction::~TTransKeyAction() {
  // The program's timer manager outlives its projects; a test's may be gone already.
  if (!startedRepeat_) return;
  // The callback captures this action, so its timer has to end first. The stored name is used
  // because the sequence may have changed since the start.
  if (TTransTimerManager* timers = TProcessInstance<TTransTimerManager>::Get())
    timers->Kill(startedTimer_.View());
}

void TTransKeyAction::Clear() {
  RepeatDelay = SystemKeyRepeatDelay();
  RepeatSpeed = SystemKeyRepeatSpeed();
  Repeat = false;
}

void TTransKeyAction::Assign(const TTransAction& source) {
  const auto* key = dynamic_cast<const TTransKeyAction*>(&source);
  if (key == nullptr) return;
  if (!key->Sequence) {
    Sequence.reset();
  } else if (Sequence) {
    // Copying into the existing object keeps its OnChange handler, which the sequence's Assign
    // leaves alone.
    Sequence->Assign(*key->Sequence);
  } else {
    Sequence = key->Sequence->Clone();
  }
  Mode = key->Mode;
  Repeat = key->Repeat;
  RepeatDelay = key->RepeatDelay;
  RepeatSpeed = key->RepeatSpeed;
}

std::unique_ptr<TTransAction> TTransKeyAction::Clone() const {
  auto copy = std::make_unique<TTransKeyAction>(IsIncoming);
  copy->Assign(*this);
  return copy;
}

bool TTransKeyAction::RepeatAtSystemDefaults() const {
  return RepeatDelay == SystemKeyRepeatDelay() && RepeatSpeed == SystemKeyRepeatSpeed();
}

std::string TTransKeyAction::SaveToString() const {
  if (!Sequence || Sequence->Count() == 0) return {};
  std::string text;
  // Only a repeating key-down with its own values needs the longer form. With KAM1 the loader
  // takes the repeat values from the keyboard settings in place at that time.
  if (Mode == kKeyDown && Repeat && !RepeatAtSystemDefaults()) {
    // The limits fit the fields, two hex digits for the speed and four for the delay. Mode 1 with
    // speed 20 and delay 400 gives "KAM211140190", 12 characters.
    const int32_t speed = std::clamp(RepeatSpeed, 1, kMaxRepeatSpeed);
    const uint32_t delay = std::min(RepeatDelay, kMaxRepeatDelay);
    text = "KAM2" + HexField(Mode, 1, 1) + HexField(1, 1, 1) + HexField(speed, 2, 2) +
           HexField(delay, 4, 4);
  } else {
    text = "KAM1" + HexField(Mode, 1, 1) + HexField(Repeat ? 1 : 0, 1, 1) + "00";
  }
  return text + Sequence->SaveToString();
}

size_t TTransKeyAction::LoadFromString(std::string_view text) {
  if (!Sequence) Sequence = std::make_unique<TKeySequence>();
  Sequence->SetSingleKey(false);
  size_t used = 0;
  const bool ownRepeat = text.substr(0, 4) == "KAM2";
  if (ownRepeat || text.substr(0, 4) == "KAM1") {
    const int32_t mode = ReadMode(text);
    const bool repeat = ReadHexAt(text, 6, 1) != 0;
    int32_t speed = SystemKeyRepeatSpeed();
    int32_t delay = static_cast<int32_t>(SystemKeyRepeatDelay());
    size_t header = 8;
    if (ownRepeat) {
      speed = ReadHexAt(text, 7, 2);
      delay = ReadHexAt(text, 9, 4);
      // A speed of 0 is refused as well, since 1000 is divided by it to get the timer interval.
      if (delay < 0 || speed <= 0) throw EReadError(kIllegalRepeat);
      header = 12;
    }
    // The members are set after this call, so malformed sequence text leaves Mode and the repeat
    // values as they were. The min keeps substr within range when the text ends inside the header;
    // the empty rest then raises EReadError.
    used = Sequence->LoadFromString(text.substr(std::min(header, text.size()))) + header;
    Mode = static_cast<uint8_t>(mode);
    Repeat = repeat;
    RepeatDelay = static_cast<uint32_t>(delay);
    RepeatSpeed = speed;
  } else {
    used = Sequence->LoadFromString(text);
    Mode = kPress;
  }
  // Outside kPress this cuts the sequence to its first event, while the returned count still
  // covers all the text read.
  Sequence->SetSingleKey(Mode != kPress);
  return used;
}

std::string TTransKeyAction::GetDescription() const {
  if (!Sequence) return {};
  const std::string keys = Sequence->DisplayText();
  switch (Mode) {
    case kPress:
      return "Keystroke: " + keys;
    case kKeyDown: {
      if (!Repeat) return "Key down: " + keys;
      if (RepeatAtSystemDefaults()) return "Key down: " + keys + " [repeat active]";
      return "Key down: " + keys + " [repeat delay " + std::to_string(RepeatDelay) + "ms, speed " +
             std::to_string(RepeatSpeed) + " c/s]";
    }
    case kKeyUp:
      return "Key up: " + keys;
    default:
      return {};
  }
}

bool TTransKeyAction::MatchIncoming(TTransEventRec& event) {
  if (!Sequence || Sequence->Count() == 0) return false;
  if (event.Context != nullptr && event.Context->Keys.IncomingSuppressed()) return false;
  const TKeyStrokeInfo& key = event.Key;
  if (!MatchesKeyStroke(Sequence->Item(0), key)) return false;
  bool matches = false;
  switch (Mode) {
    case kPress:
      // Everything but a release matches, so the auto-repeats of a held key match too; kKeyDown
      // takes only the first transition, with WasDown still false.
      matches = !(key.WasDown && key.Released);
      break;
    case kKeyDown:
      matches = !key.WasDown && !key.Released;
      break;
    case kKeyUp:
      matches = key.WasDown && key.Released;
      break;
    default:
      break;
  }
  if (matches && event.Context != nullptr && event.Context->IsLogging()) {
    event.Context->LogIn(event, GetDescription());
  }
  return matches;
}

// The sequence must not be empty. Virtual key 65 without the extended flag gives "
// InternalTimer410".
TTransKeyAction::TTimerName TTransKeyAction::RepeatTimerName() const {
  const TKeyEvent& first = Sequence->Item(0);
  TTimerName name;
  name.Appendf(" InternalTimer%X%c", static_cast<unsigned>(first.VirtualKey),
               first.Extended ? '1' : '0');
  return name;
}

bool TTransKeyAction::ExecuteOutgoing(TTransExecRec& record) {
  if (!Sequence) return false;
  if (record.Context != nullptr && record.Context->Keys.OutgoingSuppressed()) return false;
  if (GetKeyboard() == nullptr) return false;
  switch (Mode) {
    case kPress:
      Sequence->Play();
      break;
    case kKeyDown:
      if (Sequence->Count() == 0) return false;
      Sequence->PressFirstKey();
      if (Repeat) {
        // Guards the division below; a speed of 30 gives an interval of 1000 / 30 = 33 ms.
        if (RepeatSpeed < 1) RepeatSpeed = 1;
        startedTimer_ = RepeatTimerName();
        startedRepeat_ = true;
        TimerManager().StartCallbackTimer(
            startedTimer_.View(), static_cast<int32_t>(RepeatDelay),
            [this](const std::string&) {
              if (Sequence) Sequence->PressFirstKey();
            },
            0, 1000 / RepeatSpeed);
      }
      break;
    case kKeyUp:
      if (Sequence->Count() == 0) return false;
      // The repeat ends before the key is released; in the reverse order a tick in between could
      // press the key again.
      TimerManager().Kill(RepeatTimerName().View());
      Sequence->ReleaseFirstKey();
      break;
    default:
      return false;
  }
  if (record.Context != nullptr && record.Context->IsLogging()) {
    record.Context->LogOut(record, GetDescription());
  }
  return true;
}

}  // namespace korvane
