#pragma once

#include <optional>

#include "app/headless_options.h"

namespace korvane {

// The program with windows, as the headless program runs without them: the process-wide
// objects and the controller on Qt's main loop (main-thread invoker, timers, message boxes),
// the project of the command line loaded and started, the main window, the log and error
// windows and the event monitor; at the end, the windows closed and the settings saved where
// they came from. None when no display opens (nothing has started then).
std::optional<int> RunGui(const THeadlessOptions& options, int& argc, char** argv);

}  // namespace korvane
