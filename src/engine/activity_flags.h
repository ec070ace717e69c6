#pragma once

#include <cstdint>

#include "engine/trans_action.h"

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

// The bit of an incoming event of that kind; 0 for kinds without one.
constexpr uint16_t IncomingActivity(int kind) {
  switch (kind) {
    case kKindMidi:
      return kActivityMidiIn;
    case kKindKeystroke:
      return kActivityKeyIn;
    case kKindMouse:
      return kActivityMouseIn;
    case kKindTimer:
      return kActivityTimerIn;
    case kKindPresetChange:
    case kKindEnable:
    case kKindNone:
    case 9:
    case kKindExecuteFile:
      return kActivityOtherIn;
    default:
      return 0;
  }
}

// The bit of an outgoing action of that kind that did something; 0 for kinds without one.
constexpr uint16_t OutgoingActivity(int kind) {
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
    case kKindPresetChange:
    case kKindEnable:
    case kKindNone:
    case 9:
    case kKindExecuteFile:
      return kActivityOtherOut;
    default:
      return 0;
  }
}

}  // namespace korvane
