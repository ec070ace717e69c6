#pragma once

#include <QCoreApplication>
#include <QThread>
#include <chrono>

#include "support/patience.h"

namespace korvane::test {

// Runs Qt's event loop until `done` holds or the patience runs out; returns `done`'s last
// answer.
template <class TDone>
bool ProcessEventsUntil(TDone done, std::chrono::steady_clock::duration patience = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

}  // namespace korvane::test
