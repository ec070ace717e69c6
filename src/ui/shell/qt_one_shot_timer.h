#pragma once

#include <memory>

#include "platform/one_shot_timer.h"

namespace korvane {

// A one-shot timer of Qt's event loop (the MIDI manager's delayed rescan). Main thread.
std::unique_ptr<TOneShotTimer> CreateQtOneShotTimer();

}  // namespace korvane
