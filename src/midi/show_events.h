#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "base/auto_reset_event.h"
#include "midi/activity_lamps.h"
#include "midi/activity_views.h"

namespace korvane {

class TMainThreadInvoker;

// The event monitor: turns the activity words reported by the engine and the MIDI manager into
// lamps that glow for a moment after each report, and into the tray icon's state. Its thread
// recomputes the lamps every 20 ms while one glows and sleeps otherwise until the next report;
// when a position changed it shows the new state on the main thread and waits for that.
class TShowEvents {
 public:
  // A wrapping millisecond clock; called on any thread, so it must not block or allocate.
  using TClock = std::function<uint32_t()>;
  using TControls = std::array<TActivityLamp*, TActivityLamps::kCount>;

  static constexpr std::chrono::milliseconds kFrame{20};

  // Main thread. `controls` in the order of the activity bits, any of them none; the step of
  // every lamp comes from the Max of the last one given. Views and clock must outlive the
  // monitor. Lamps and tray are disabled until enabled.
  TShowEvents(const TControls& controls, TTrayActivity* tray, TMainThreadInvoker& mainThread,
              TClock clock);
  // Main thread: StopMonitor.
  ~TShowEvents();
  TShowEvents(const TShowEvents&) = delete;
  TShowEvents& operator=(const TShowEvents&) = delete;

  // Any thread, real-time paths included: allocates nothing, never waits for the main thread.
  // A zero mask does nothing.
  void Trigger(uint16_t mask);

  // Main thread. Switching off shows dark lamps, or the idle tray, at once.
  void SetIndicatorsEnabled(bool on);
  void SetTrayEnabled(bool on);
  // Main thread: ends the thread, serving a show that waits for the main thread meanwhile, then
  // shows dark lamps and the idle tray. Later calls do nothing.
  void StopMonitor();

  int Step() const { return lamps_.Step(); }

 private:
  void Run();
  void Show();
  void ShowLamps();
  void ShowDark();
  void ShowTray(uint16_t mask);

  TControls controls_;
  TTrayActivity* tray_;
  TMainThreadInvoker& mainThread_;
  TClock clock_;
  TActivityLamps lamps_;
  // Main thread only.
  bool indicatorsEnabled_ = false;
  bool trayEnabled_ = false;
  TAutoResetEvent event_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace korvane
