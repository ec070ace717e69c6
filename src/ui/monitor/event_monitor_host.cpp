/*
 * Creates and frees the activity monitor on demand and routes the engine's activity reports into
 * it. The engine and the monitor can arrive in either order: SetEngine and Update both go through
 * Connect, which installs the handler only once both are there.
 */
#include "ui/monitor/event_monitor_host.h"

#include <chrono>

#include "engine/trans_engine.h"
#include "midi/show_events.h"
#include "ui/monitor/event_monitor_panel.h"

namespace korvane {
namespace {

// Wraps to 0 after 4,294,967,296 ms, about 49.7 days, so only unsigned differences between two
// readings mean anything.
uint32_t SteadyMilliseconds() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

TEventMonitorHost::TEventMonitorHost(TMainThreadInvoker& mainThread, TEventMonitorPanel& panel,
                                     TTrayActivity* tray)
    : mainThread_(mainThread), panel_(panel), tray_(tray) {}

// The monitor goes first, while the engine is still known and its handler can be removed.
TEventMonitorHost::~TEventMonitorHost() {
  Update(false, false);
  SetEngine(nullptr);
}

void TEventMonitorHost::SetEngine(TTransEngine* engine) {
  // The old engine stops reporting before it is forgotten.
  if (engine_ != nullptr) engine_->SetActivityHandler(nullptr);
  engine_ = engine;
  Connect();
}

void TEventMonitorHost::Update(bool panelWanted, bool trayWanted) {
  if (!panelWanted && !trayWanted) {
    if (monitor_ == nullptr) return;
    // Nobody triggers the monitor while it goes.
    if (engine_ != nullptr) engine_->SetActivityHandler(nullptr);
    monitor_.reset();
    return;
  }
  if (monitor_ == nullptr) {
    monitor_ =
        std::make_unique<TShowEvents>(panel_.Controls(), tray_, mainThread_, SteadyMilliseconds);
    Connect();
  }
  monitor_->SetTrayEnabled(trayWanted);
  monitor_->SetIndicatorsEnabled(panelWanted);
}

void TEventMonitorHost::Connect() {
  if (engine_ == nullptr || monitor_ == nullptr) return;
  // The handler holds a bare pointer, so it has to be removed before monitor_ is reset.
  engine_->SetActivityHandler(
      [monitor = monitor_.get()](void*, uint16_t flags) { monitor->Trigger(flags); });
}

}  // namespace korvane
