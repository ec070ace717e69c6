#pragma once

#include <memory>

namespace korvane {

class TEventMonitorPanel;
class TMainThreadInvoker;
class TShowEvents;
class TTransEngine;
class TTrayActivity;

// Keeps the event monitor (TShowEvents) alive exactly while the panel or the tray animation
// wants it, and feeds it the engine's activity reports for that long. Main thread.
class TEventMonitorHost {
 public:
  // `tray` may be none. All must outlive the host.
  TEventMonitorHost(TMainThreadInvoker& mainThread, TEventMonitorPanel& panel, TTrayActivity* tray);
  ~TEventMonitorHost();
  TEventMonitorHost(const TEventMonitorHost&) = delete;
  TEventMonitorHost& operator=(const TEventMonitorHost&) = delete;

  // The engine whose activity the monitor shows; none before it exists and once it is gone.
  void SetEngine(TTransEngine* engine);
  // Makes or frees the monitor, and switches its lamps and tray state on or off.
  void Update(bool panelWanted, bool trayWanted);
  // None while nothing wants it.
  TShowEvents* Monitor() const { return monitor_.get(); }

 private:
  void Connect();

  TMainThreadInvoker& mainThread_;
  TEventMonitorPanel& panel_;
  TTrayActivity* tray_;
  TTransEngine* engine_ = nullptr;
  std::unique_ptr<TShowEvents> monitor_;
};

}  // namespace korvane
