#pragma once

#include <ostream>

#include "app/headless_options.h"

namespace korvane {

// Exit statuses of the headless program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Runs the controller without a GUI: MIDI back end, MIDI manager, engine, the project loaded
// and started once, its aliases bound to devices of the same name and their ports opened. Then
// either replays an events file into the loopback inputs (printing what the loopback outputs
// receive on `out`) or runs until RequestProgramStop. Log lines go to `err` when verbose.
int RunHeadless(const THeadlessOptions& options, std::ostream& out, std::ostream& err);

}  // namespace korvane
