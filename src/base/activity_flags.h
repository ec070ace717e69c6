#pragma once

#include <cstdint>

#include "base/action_kind.h"

// The activity word: bits OR-ed together while an event is processed or a queued action runs,
// reported to the activity lamps afterwards.
namespace korvane {

enum TActivityFlag : uint16_t {
  kActivityMatched = 1,
  kActivityMidiIn = 2,
  kActivityMidiOut = 4,
  kActivityMidiClock = 8,
  kActivityActiveSensing = 16,
  kActivityTimerIn = 32,
  kActivityTimerOut = 64,
  kActivityKeyIn = 128,
  kActivityKeyOut = 256,
  kActivityMouseIn = 512,
  kActivityMouseOut = 1024,
  kActivityWindowMessageOut = 2048,
  kActivityThru = 4096,
  kActivityOtherIn = 8192,
  kActivityOtherOut = 16384,
};

inline constexpr uint16_t kActivityAnyIn =
    kActivityMidiIn | kActivityTimerIn | kActivityKeyIn | kActivityOtherIn;
inline constexpr uint16_t kActivityAnyOut = kActivityMidiOut | kActivityTimerOut | kActivityKeyOut |
                                            kActivityMouseOut | kActivityWindowMessageOut |
                                            kActivityThru | kActivityOtherOut;

// Kinds 5, 6, 7, 9 and 10 share one incoming and one outgoing bit.
constexpr bool SharesOtherBits(int kind) {
  return (kind >= kKindPresetChange && kind <= kKindNone) || kind == 9 || kind == kKindExecuteFile;
}

// The bit of an incoming event of that kind; 0 for kinds without one.
constexpr uint16_t IncomingActivity(int kind) {
  if (SharesOtherBits(kind)) return kActivityOtherIn;
  switch (kind) {
    case kKindMidi:
      return kActivityMidiIn;
    case kKindKeystroke:
      return kActivityKeyIn;
    case kKindMouse:
      return kActivityMouseIn;
    case kKindTimer:
      return kActivityTimerIn;
    default:
      return 0;
  }
}

// The bit of an outgoing action of that kind that did something; 0 for kinds without one.
constexpr uint16_t OutgoingActivity(int kind) {
  if (SharesOtherBits(kind)) return kActivityOtherOut;
  switch (kind) {
    case kKindMidi:
      return kActivityMidiOut;
    case kKindKeystroke:
      return kActivityKeyOut;
    case kKindMouse:
      return kActivityMouseOut;
    case kKindTimer:
      return kActivityTimerOut;
    case kKindWindowMessage:
      return kActivityWindowMessageOut;
    default:
      return 0;
  }
}

}  // namespace korvane
