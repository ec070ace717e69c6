/*
 * Passes activity reports from any thread to a monitor thread, which turns them into lamp
 * positions and has the main thread display them. Trigger stores the report in lamps_ and wakes
 * Run through event_; Run computes and calls Show on the main thread. StopMonitor ends this loop
 * before it darkens the lamps, so no late frame can light them again.
 */
#include "midi/show_events.h"

#include <utility>

#include "base/activity_flags.h"
#include "base/main_thread.h"

namespace korvane {

namespace {

// Without any control the positions count milliseconds.
int MaxPosition(const TShowEvents::TControls& controls) {
  // Each control overwrites the value: Max 10 followed by 20 gives 20, and 20 followed by 10 gives
  // 10.
  int max = static_cast<int>(TActivityLamps::kGlowMs);
  for (const TActivityLamp* control : controls) {
    if (control != nullptr) max = control->Max();
  }
  return max;
}

}  // namespace

// thread_ is the last member declared, so Run starts only once everything it uses is built.
TShowEvents::TShowEvents(const TControls& controls, TTrayActivity* tray,
                         TMainThreadInvoker& mainThread, TClock clock)
    : controls_(controls),
      tray_(tray),
      mainThread_(mainThread),
      clock_(std::move(clock)),
      lamps_(MaxPosition(controls)),
      thread_([this] { Run(); }) {}

TShowEvents::~TShowEvents() {
  StopMonitor();
}

void TShowEvents::Trigger(uint16_t mask) {
  if (mask == 0) return;
  // Recorded before the event is set, so the woken thread finds the report.
  lamps_.Trigger(mask, clock_());
  event_.Set();
}

void TShowEvents::SetIndicatorsEnabled(bool on) {
  if (indicatorsEnabled_ && !on) {
    // Cleared so that switching on again shows the lamps anew; the rest state is shown
    // directly, since the monitor thread may be computing fresh positions meanwhile.
    lamps_.ClearPositions();
    ShowDark();
  }
  indicatorsEnabled_ = on;
}

void TShowEvents::SetTrayEnabled(bool on) {
  if (trayEnabled_ && !on && tray_ != nullptr) ShowTray(0);
  trayEnabled_ = on;
}

void TShowEvents::StopMonitor() {
  if (terminated_.exchange(true, std::memory_order_acq_rel)) return;
  event_.Set();
  // The monitor thread may be waiting for the main thread to run Show; joining at once would then
  // leave both waiting for each other.
  mainThread_.ServeUntil([this] { return finished_.load(std::memory_order_acquire); });
  thread_.join();
  lamps_.Clear();
  ShowDark();
  if (tray_ != nullptr) ShowTray(0);
}

void TShowEvents::Run() {
  while (!terminated_.load(std::memory_order_acquire)) {
    if (lamps_.Compute(clock_())) mainThread_.RunOnMainAndWait([this] { Show(); });
    if (lamps_.ActivityMask() != 0) {
      event_.Wait(kFrame);
    } else {
      event_.Wait();
    }
  }
  finished_.store(true, std::memory_order_release);
}

void TShowEvents::Show() {
  if (indicatorsEnabled_) ShowLamps();
  if (tray_ != nullptr && trayEnabled_) ShowTray(lamps_.ActivityMask());
}

void TShowEvents::ShowLamps() {
  for (int i = 0; i < TActivityLamps::kCount; ++i) {
    if (controls_[i] != nullptr) controls_[i]->SetPosition(lamps_.Position(i));
  }
}

void TShowEvents::ShowDark() {
  for (TActivityLamp* control : controls_) {
    if (control != nullptr) control->SetPosition(0);
  }
}

void TShowEvents::ShowTray(uint16_t mask) {
  tray_->ShowActivity((mask & kActivityAnyIn) != 0, (mask & kActivityAnyOut) != 0,
                      (mask & kActivityMatched) != 0);
}

}  // namespace korvane
