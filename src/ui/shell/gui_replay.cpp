#include "ui/shell/gui_replay.h"

#include <chrono>
#include <optional>

namespace korvane {
namespace {

// How often the replay looks whether the engine has settled after an event.
constexpr std::chrono::milliseconds kSettleMs{1};

}  // namespace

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
  // The loop serves what the engine hands to the main thread meanwhile.
  if (!replay_.Settled()) {
    timer_.start(kSettleMs);
    return;
  }
  const std::optional<std::chrono::milliseconds> next = replay_.NextDue();
  if (!next) {
    lingering_ = true;
    timer_.start(std::chrono::milliseconds(lingerMs_));
    return;
  }
  const std::chrono::milliseconds elapsed(clock_.elapsed());
  if (*next > elapsed) {
    timer_.start(*next - elapsed);
    return;
  }
  replay_.InjectNext();
  timer_.start(0);
}

}  // namespace korvane
