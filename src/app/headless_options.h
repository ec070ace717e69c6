#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/midi_backend/midi_backend.h"

namespace korvane {

// A command line the program cannot run with; the text names the fault.
class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr uint32_t kDefaultReplayLingerMs = 200;

// The options of a run without windows. The controller's switches ("/verbose", "--project
// FILE", a project file, ...) are not among them: they stay in ControllerArguments.
struct THeadlessOptions {
  bool Headless = false;
  bool Help = false;
  bool Version = false;
  TMidiBackendChoice Backend = TMidiBackendChoice::Auto;
  std::vector<std::string> LoopbackIns;
  std::vector<std::string> LoopbackOuts;
  std::string ReplayFile;
  uint32_t ReplayLingerMs = kDefaultReplayLingerMs;
  // Off with "--no-save-settings"; a replay never saves them.
  bool SaveSettings = true;
  // Every other item, in order.
  std::vector<std::string> ControllerArguments;
};

// Both "--name" (also "--name=value") and "/name" forms. Raises EUsageError. A replay implies
// the loopback back end (asking for another is an error); a loopback direction given no name
// gets one device, "Loopback In" or "Loopback Out".
THeadlessOptions ParseHeadlessOptions(const std::vector<std::string>& args);

std::string HeadlessUsage();

}  // namespace korvane
