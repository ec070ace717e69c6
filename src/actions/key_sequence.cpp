/*
 * Keeps an ordered list of key events, converts it to and from text and sends it to the keyboard.
 * The methods that alter the events finish with Changed, which works out the keys still down at
 * the end and then calls OnChange. Play sends the events and releases those keys from the stored
 * indices. Code that alters keys_ must therefore call Changed before the next Play, or the indices
 * refer to the wrong events.
 */
#include "actions/key_sequence.h"

#include "base/errors.h"
#include "base/text_helpers.h"
#include "platform/keyboard.h"

namespace korvane {

namespace {

constexpr const char* kNotASequence = "The String is not a Key Sequence!";
constexpr const char* kWrongFormat = "Key wrong format";
constexpr size_t kHeaderLength = 8;
constexpr size_t kEventLength = 3;

TKeyList ParseEvents(std::string_view run) {
  TKeyList keys;
  // One or two characters left at the end are ignored: a run of 8 gives events at 0 and 3.
  for (size_t at = 0; run.size() - at > 2; at += kEventLength) {
    const int32_t number = ReadHex(run.substr(at, kEventLength));
    if (number < 0) throw EReadError(kWrongFormat);
    keys.push_back(std::make_unique<TKeyEvent>(TKeyEvent::FromTextNumber(number)));
  }
  return keys;
}

void Send(const TKeyEvent& event, bool up) {
  // Without a keyboard nothing is sent, and the callers still return true.
  if (TKeyboard* keyboard = GetKeyboard()) {
    uint32_t flags = event.Extended ? TKeyboard::kExtendedKey : 0;
    if (up) flags |= TKeyboard::kKeyUp;
    keyboard->SendKey(static_cast<uint8_t>(event.VirtualKey), static_cast<uint8_t>(event.ScanCode),
                      flags);
  }
}

}  // namespace

void TKeySequence::Assign(const TKeySequence& source) {
  singleKey_ = source.singleKey_;
  keys_.clear();
  for (const std::unique_ptr<TKeyEvent>& event : source.keys_)
    keys_.push_back(std::make_unique<TKeyEvent>(*event));
  Changed();
}

std::string TKeySequence::SaveToString() const {
  std::string text = "KSQ1" + HexField(static_cast<int64_t>(keys_.size()), 4, 0);
  for (const std::unique_ptr<TKeyEvent>& event : keys_)
    text += HexField(event->TextNumber(), 3, 3);
  return text;
}

size_t TKeySequence::LoadFromString(std::string_view text) {
  size_t used = 0;
  TKeyList keys;
  if (text.substr(0, 4) == "Key ") {
    keys = ParseEvents(text.substr(4));
    // This form has no event count, so it takes up all the remaining text.
    used = text.size();
  } else {
    if (text.size() < kHeaderLength || text.substr(0, 4) != "KSQ1") {
      throw EReadError(kNotASequence);
    }
    // "KSQ10002041241" has count 2 and needs 8 + 3 * 2 = 14 characters: virtual key 0x41 down,
    // then up.
    const int32_t count = ReadHexAt(text, 5, 4);
    if (count < 0 || text.size() < kHeaderLength + kEventLength * static_cast<size_t>(count)) {
      throw EReadError(kNotASequence);
    }
    used = kHeaderLength + kEventLength * static_cast<size_t>(count);
    keys = ParseEvents(text.substr(kHeaderLength, used - kHeaderLength));
  }
  // Replaced only after all events have parsed, which keeps the old ones when an error is raised.
  keys_ = std::move(keys);
  Changed();
  return used;
}

// A key pressed while the previous event is also a key-down opens a parenthesis. Ctrl down, C
// down, C up, Ctrl up reads "Ctrl(C )": the space is C's release directly after its press, the
// parenthesis is Ctrl's release.
std::string TKeySequence::DisplayText() const {
  std::string text;
  int nesting = 0;
  const TKeyEvent* previous = nullptr;
  for (const std::unique_ptr<TKeyEvent>& event : keys_) {
    if (event->KeyUp) {
      if (previous != nullptr && SameKey(*previous, *event)) {
        text += ' ';
      } else {
        text += ')';
        --nesting;
      }
    } else {
      if (previous != nullptr && !previous->KeyUp) {
        text += '(';
        ++nesting;
      }
      text += event->Name;
    }
    previous = event.get();
  }
  // Closes the parentheses of keys that the sequence leaves down.
  for (; nesting > 0; --nesting)
    text += ')';
  return text;
}

bool TKeySequence::Play() const {
  for (const std::unique_ptr<TKeyEvent>& event : keys_)
    Send(*event, event->KeyUp);
  for (size_t index : leftPressed_)
    Send(*keys_[index], true);
  return true;
}

std::unique_ptr<TKeySequence> TKeySequence::Clone() const {
  auto copy = std::make_unique<TKeySequence>();
  copy->Assign(*this);
  return copy;
}

void TKeySequence::AddCapturedKey(const TKeyStrokeInfo& info) {
  if (!info.WasDown || info.Released) AddEvent(std::make_unique<TKeyEvent>(info));
}

void TKeySequence::AddEvent(std::unique_ptr<TKeyEvent> event) {
  if (singleKey_) {
    // In single-key mode a release is dropped and a new key-down replaces the stored one.
    if (event->KeyUp) return;
    keys_.clear();
  }
  keys_.push_back(std::move(event));
  Changed();
}

void TKeySequence::RemoveLastKeyPress() {
  size_t down = keys_.size();
  // Skips the releases at the end; if there is no key-down at all, nothing is removed. In Ctrl
  // down, C down, C up, Ctrl up this finds C and leaves Ctrl's two events.
  while (down > 0 && keys_[down - 1]->KeyUp)
    --down;
  if (down == 0) return;
  --down;
  for (size_t up = keys_.size(); up-- > down + 1;) {
    if (keys_[up]->KeyUp && SameKey(*keys_[up], *keys_[down])) {
      // The key-up has the higher index, so erasing it first keeps the index in down valid.
      keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(up));
      break;
    }
  }
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(down));
  Changed();
}

void TKeySequence::Clear() {
  keys_.clear();
  Changed();
}

void TKeySequence::SetSingleKey(bool on) {
  singleKey_ = on;
  if (!on || keys_.empty()) return;
  keys_.resize(1);
  keys_.front()->KeyUp = false;
  Changed();
}

bool TKeySequence::PressFirstKey() const {
  SendFirstKey(false);
  return true;
}

bool TKeySequence::ReleaseFirstKey() const {
  SendFirstKey(true);
  return true;
}

void TKeySequence::SendFirstKey(bool up) const {
  if (!keys_.empty()) Send(*keys_.front(), up);
}

// Each key-up releases the nearest earlier key-down of its key that is still pressed.
void TKeySequence::Changed() {
  // With A down, A down, A up, the release cancels index 1 and index 0 stays pressed. A key-up
  // without an earlier key-down changes nothing.
  std::vector<bool> pressed(keys_.size(), false);
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (!keys_[i]->KeyUp) {
      pressed[i] = true;
      continue;
    }
    for (size_t j = i; j-- > 0;) {
      if (pressed[j] && SameKey(*keys_[i], *keys_[j])) {
        pressed[j] = false;
        break;
      }
    }
  }
  leftPressed_.clear();
  // Collected from the back so that the key pressed last is released first: Ctrl down, Shift down
  // gives 1, 0.
  for (size_t i = keys_.size(); i-- > 0;) {
    if (pressed[i]) leftPressed_.push_back(i);
  }
  // Called last, so that the handler may already play the sequence.
  if (OnChange) OnChange(*this);
}

}  // namespace korvane
