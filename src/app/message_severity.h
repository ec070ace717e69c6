#pragma once

namespace korvane {

// Severities of the controller's messages.
enum TMessageSeverity : int {
  kInformation = 0,
  kDetail = 1,  // to the debug output only in verbose mode
  kError = 2,
  kNotice = 3,  // a change of state every user hears of (the JACK server went away)
};

}  // namespace korvane
