#pragma once

#include <functional>
#include <optional>

#include "app/headless_options.h"

namespace korvane {

class TControllerSession;
class TErrorWindow;
class TLogWindowHost;
class TMessageBoxes;
class TSplashWindow;
class TStartSequence;
class TTransForm;

// What a running GUI shows, for whoever looks at it from outside (the screenshots).
struct TGuiParts {
  TControllerSession& Session;
  TTransForm& Main;
  TLogWindowHost& Log;
  TErrorWindow& Errors;
  TStartSequence& Start;
  // None when the settings ask for no splash window.
  TSplashWindow* Splash;
};

// The program with windows, as the headless program runs without them: the process-wide
// objects and the controller on Qt's main loop (main-thread invoker, timers, message boxes),
// the project of the command line loaded and started, the main window, the log and error
// windows and the event monitor; at the end, the windows closed and the settings saved where
// they came from. None when no display opens (nothing has started then).
std::optional<int> RunGui(const THeadlessOptions& options, int& argc, char** argv);

}  // namespace korvane

namespace korvane {

// The same on the QApplication that exists (resources initialised); `shown` runs in the event
// loop once the main window is shown and the deferred start has run; the parts live until the
// loop ends.
// `boxes` replaces the Qt message boxes (tests).
int RunGuiApplication(const THeadlessOptions& options,
                      const std::function<void(TGuiParts& parts)>& shown = nullptr,
                      TMessageBoxes* boxes = nullptr);

}  // namespace korvane
