#pragma once

namespace korvane {

// An orderly stop asked for from outside (SIGINT, SIGTERM, SIGHUP): the program's main loop,
// with windows or without, looks at it at its next turn and ends as it does when the user ends
// it, settings saved.

// Async-signal-safe.
void RequestProgramStop();
// Any thread.
bool ProgramStopRequested();

}  // namespace korvane
