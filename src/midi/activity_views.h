#pragma once

namespace korvane {

// What the event monitor shows its state on; the GUI implements them. All calls come on the
// main thread.

// A lamp of the event monitor panel.
class TActivityLamp {
 public:
  virtual ~TActivityLamp() = default;
  // The highest position; read once, when the monitor is created.
  virtual int Max() const = 0;
  // 0 is dark.
  virtual void SetPosition(int position) = 0;
};

// The tray icon's activity state; all false is idle.
class TTrayActivity {
 public:
  virtual ~TTrayActivity() = default;
  virtual void ShowActivity(bool incoming, bool outgoing, bool translating) = 0;
};

}  // namespace korvane
