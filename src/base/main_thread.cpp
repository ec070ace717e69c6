/*
 * Passes work to one thread through two queues under one mutex: posted functions, which the queue
 * owns, and waited-for calls, which are pointers to items on the callers' stacks. One condition
 * variable serves both directions, so it wakes the main thread for new work and the callers for
 * finished work.
 */
#include "base/main_thread.h"

#include <chrono>
#include <utility>

namespace korvane {

TMainThreadLoop::TMainThreadLoop() : mainThread_(std::this_thread::get_id()) {}

void TMainThreadLoop::RunOnMainAndWait(const std::function<void()>& call) {
  if (IsMainThread()) {
    call();
    return;
  }
  TCall item{&call};
  std::unique_lock lock(mutex_);
  calls_.push_back(&item);
  changed_.notify_all();
  changed_.wait(lock, [&] { return item.Done; });
}

void TMainThreadLoop::Post(std::function<void()> call) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(call));
  changed_.notify_all();
}

int TMainThreadLoop::ServePending() {
  int served = 0;
  std::unique_lock lock(mutex_);
  while (!posted_.empty()) {
    std::function<void()> call = std::move(posted_.front());
    posted_.pop_front();
    // The mutex is free while a call runs, so the call may itself post more work.
    lock.unlock();
    call();
    ++served;
    lock.lock();
  }
  while (!calls_.empty()) {
    TCall* item = calls_.front();
    calls_.pop_front();
    lock.unlock();
    (*item->Call)();
    ++served;
    lock.lock();
    // The waiting caller owns the item and may destroy it once the lock is released, so nothing
    // touches it after this.
    item->Done = true;
    changed_.notify_all();
  }
  return served;
}

void TMainThreadLoop::WaitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return !calls_.empty() || !posted_.empty(); });
}

void TMainThreadLoop::ServeUntil(const std::function<bool()>& done) {
  for (;;) {
    ServePending();
    if (done()) return;
    // The time-out covers conditions that change without a call.
    WaitForWork(std::chrono::milliseconds(10));
  }
}

}  // namespace korvane
