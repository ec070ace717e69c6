#include "ui/shell/gui_replay.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace korvane {

TGuiReplay::TGuiReplay(std::vector<TReplayEvent> events, uint32_t lingerMs,
                       TLoopbackMidiSystem& loopback, TKVHighLevel& controller,
                       std::function<void()> ended)
    : replay_(std::move(events), loopback, controller),
      lingerMs_(lingerMs),
      ended_(std::move(ended)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { InjectDue(); });
}

void TGuiReplay::Start() {
  clock_.start();
  InjectDue();
}

void TGuiReplay::InjectDue() {
  if (lingering_) {
    ended_();
    return;
  }
  const std::chrono::milliseconds elapsed(clock_.elapsed());
  if (const std::optional<std::chrono::milliseconds> next = replay_.InjectDue(elapsed)) {
    timer_.start(std::max(*next - elapsed, std::chrono::milliseconds(0)));
    return;
  }
  lingering_ = true;
  timer_.start(std::chrono::milliseconds(lingerMs_));
}

}  // namespace korvane
