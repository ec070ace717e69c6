/*
 * Works out how the main window starts and posts the program's two start steps to the main thread.
 * Flags set when a step is posted keep repeated requests from running it twice.
 */
#include "app/start_messages.h"

#include <utility>

#include "app/main_window_settings.h"
#include "base/main_thread.h"

namespace korvane {

TWindowStart PlanWindowStart(const TMainWindowSettings& settings, const TStartupHints& hints) {
  TWindowStart start;
  // Both must agree: a hint can hide the window but cannot show one that the settings hide.
  start.Visible = settings.MainVisible && hints.ShowMainWindow.value_or(true);
  start.Minimized = settings.StartMinimized || hints.StartState == TWindowState::Minimized;
  start.Splash = settings.ShowSplashScreen;
  return start;
}

// Version "2.1" and build "7" give "V2.1 build 7".
std::string SplashLabel(std::string_view version, std::string_view build) {
  std::string label = "V";
  label += version;
  label += " build ";
  label += build;
  return label;
}

TStartMessages::TStartMessages(TMainThreadInvoker& mainThread, TSteps steps)
    : mainThread_(mainThread), steps_(std::move(steps)) {}

TStartMessages::~TStartMessages() = default;

void TStartMessages::PostStart() {
  if (startPosted_) return;
  startPosted_ = true;
  Post([this] {
    startDone_ = true;
    if (steps_.Start) steps_.Start();
    if (!splashTiming_) PostSecondStart();
  });
}

void TStartMessages::SplashHidden() {
  splashTiming_ = false;
  PostSecondStart();
}

void TStartMessages::PostSecondStart() {
  if (secondPosted_) return;
  secondPosted_ = true;
  Post([this] {
    secondDone_ = true;
    if (steps_.SecondStart) steps_.SecondStart();
  });
}

void TStartMessages::Post(std::function<void()> call) {
  // The posted call holds only a weak reference, so a call still queued when this object is
  // destroyed does nothing instead of using a dead `this`.
  mainThread_.Post([alive = std::weak_ptr<bool>(alive_), call = std::move(call)] {
    if (!alive.expired()) call();
  });
}

}  // namespace korvane
