#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/loopback_replay.h"

namespace korvane {

// A replay with windows: the events injected on the GUI loop as they fall due; `ended` runs
// once the linger after the last one has passed.
class TGuiReplay {
 public:
  TGuiReplay(std::vector<TReplayEvent> events, uint32_t lingerMs, TLoopbackMidiSystem& loopback,
             TKVHighLevel& controller, std::function<void()> ended);

  void Start();

 private:
  void InjectDue();

  TLoopbackReplay replay_;
  uint32_t lingerMs_;
  std::function<void()> ended_;
  QElapsedTimer clock_;
  QTimer timer_;
  bool lingering_ = false;
};

}  // namespace korvane
