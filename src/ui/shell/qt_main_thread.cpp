/*
 * Ties the inherited call queue to Qt's event loop: Post queues a call, and Wake posts one event
 * to receiver_ whose delivery runs ServePending. RunOnMainAndWait builds on Post, blocking the
 * caller until the call has run and carrying its exception back across the threads.
 */
#include "ui/shell/qt_main_thread.h"

#include <QMetaObject>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace korvane {

TQtMainThread::TQtMainThread() = default;

TQtMainThread::~TQtMainThread() = default;

void TQtMainThread::Post(std::function<void()> call) {
  TMainThreadLoop::Post(std::move(call));
  Wake();
}

void TQtMainThread::Wake() {
  // Of three quick posts, the first queues the event and the other two return here, as the flag is
  // still set.
  if (wakeQueued_.exchange(true, std::memory_order_acq_rel)) return;
  QMetaObject::invokeMethod(
      &receiver_,
      [this] {
        // Cleared before serving: a call queued while the queue is served wakes the loop anew.
        wakeQueued_.store(false, std::memory_order_release);
        ServePending();
      },
      Qt::QueuedConnection);
}

void TQtMainThread::RunOnMainAndWait(const std::function<void()>& call) {
  // Waiting here on the main thread would block the very thread that has to run the call.
  if (IsMainThread()) {
    call();
    return;
  }
  std::mutex mutex;
  std::condition_variable ran;
  bool done = false;
  std::exception_ptr failure;
  Post([&] {
    try {
      call();
    } catch (...) {
      failure = std::current_exception();
    }
    // The lock is held across notify_one, so the waiter cannot return and destroy the condition
    // variable on its stack while it is being notified.
    std::lock_guard lock(mutex);
    done = true;
    ran.notify_one();
  });
  std::unique_lock lock(mutex);
  ran.wait(lock, [&] { return done; });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace korvane
