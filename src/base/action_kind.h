#pragma once

namespace korvane {

// Kind numbers shared by actions and incoming events.
enum TActionKind : int {
  kKindUnknown = 0,
  kKindMidi = 1,
  kKindKeystroke = 2,
  kKindMouse = 3,
  kKindTimer = 4,
  kKindPresetChange = 5,
  kKindEnable = 6,
  kKindNone = 7,
  kKindWindowMessage = 8,
  kKindExecuteFile = 10,
};

}  // namespace korvane
