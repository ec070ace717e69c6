#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace korvane {

// Hands calls from worker threads to the main thread. The application implements it over its
// event loop; tests use TMainThreadLoop.
class TMainThreadInvoker {
 public:
  virtual ~TMainThreadInvoker() = default;
  // Runs `call` on the main thread and returns once it has run; on the main thread itself it
  // runs at once. Never call it from a real-time path.
  virtual void RunOnMainAndWait(const std::function<void()>& call) = 0;
  // Queues `call` to run on the main thread later, in the order of posting, and returns at
  // once. Any thread; not wait-free (the queue has a lock).
  virtual void Post(std::function<void()> call) = 0;
  // Main thread only: waits until `done` holds, serving RunOnMainAndWait calls meanwhile, so
  // that a worker waiting for the main thread cannot deadlock a main thread waiting for it.
  virtual void ServeUntil(const std::function<bool()>& done) = 0;
};

// A minimal main loop: the thread that constructs it is the main thread.
class TMainThreadLoop : public TMainThreadInvoker {
 public:
  TMainThreadLoop();
  void RunOnMainAndWait(const std::function<void()>& call) override;
  void ServeUntil(const std::function<bool()>& done) override;
  void Post(std::function<void()> call) override;
  // Runs the calls made and posted so far; returns how many ran.
  int ServePending();
  // Main thread: waits until a call is made or posted, or the time-out has passed.
  void WaitForWork(std::chrono::milliseconds timeout);
  bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

 private:
  struct TCall {
    const std::function<void()>* Call;
    bool Done = false;
  };

  std::thread::id mainThread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TCall*> calls_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace korvane
