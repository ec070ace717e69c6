#include "base/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace korvane {
namespace {

TEST(MainThreadLoop, RunsWorkerCallsOnTheMainThreadWhileItWaits) {
  TMainThreadLoop loop;
  std::atomic<bool> workerDone{false};
  std::thread::id ranOn;
  std::thread worker([&] {
    loop.RunOnMainAndWait([&] { ranOn = std::this_thread::get_id(); });
    workerDone = true;
  });
  // The main thread waits for the worker, which itself waits for the main thread.
  loop.ServeUntil([&] { return workerDone.load(); });
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainThreadLoop, CallsFromTheMainThreadRunAtOnce) {
  TMainThreadLoop loop;
  int runs = 0;
  loop.RunOnMainAndWait([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(loop.ServePending(), 0);
}

}  // namespace
}  // namespace korvane
