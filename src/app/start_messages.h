#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/window_placement.h"

namespace korvane {

class TMainThreadInvoker;
struct TMainWindowSettings;

// How long the splash window stays at start.
inline constexpr int kSplashShowMs = 3000;

// How the windowed program shows itself at start.
struct TWindowStart {
  // The main window is shown (MainVisible, unless the placement hides it).
  bool Visible = true;
  // It starts minimized (StartMinimized, or the placement's state).
  bool Minimized = false;
  // The splash window shows (ShowSplashScreen).
  bool Splash = true;

  // A window that is not shown normally sends no first show to wait for.
  bool PostStartAtOnce() const { return !Visible || Minimized; }
  bool operator==(const TWindowStart&) const = default;
};

// By the settings read and what the main window's placement says about its start.
TWindowStart PlanWindowStart(const TMainWindowSettings& settings, const TStartupHints& hints);

// "V%s build %s" with the version and the build text.
std::string SplashLabel(std::string_view version, std::string_view build);

// The windowed program's start message and second start message: each posted once to the main
// thread's queue and run from there, never inside the call that posts it. The second follows
// the first unless the splash window's timer still runs; then the splash posts it when it
// hides. Main thread.
class TStartMessages {
 public:
  struct TSteps {
    // The start message: the deferred start.
    std::function<void()> Start;
    std::function<void()> SecondStart;
  };

  TStartMessages(TMainThreadInvoker& mainThread, TSteps steps);
  // Calls still queued then do nothing.
  ~TStartMessages();
  TStartMessages(const TStartMessages&) = delete;
  TStartMessages& operator=(const TStartMessages&) = delete;

  // The window was first shown, or the program starts without showing it normally.
  void PostStart();
  // While the splash window's timer runs, the start message leaves the second start to it.
  void SetSplashTiming(bool running) { splashTiming_ = running; }
  // The splash window hid after start-up.
  void SplashHidden();

  bool StartDone() const { return startDone_; }
  bool SecondStartDone() const { return secondDone_; }

 private:
  void PostSecondStart();
  void Post(std::function<void()> call);

  TMainThreadInvoker& mainThread_;
  TSteps steps_;
  bool startPosted_ = false;
  bool startDone_ = false;
  bool secondPosted_ = false;
  bool secondDone_ = false;
  bool splashTiming_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace korvane
