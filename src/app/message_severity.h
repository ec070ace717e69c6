#pragma once

namespace korvane {

// Severities of the controller's messages.
enum TMessageSeverity : int {
  kInformation = 0,
  kDetail = 1,  // to the debug output only in verbose mode
  kError = 2,
};

}  // namespace korvane
