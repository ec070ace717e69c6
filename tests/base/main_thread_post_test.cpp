/*
 * Checks that calls given to Post wait in a queue until the main thread serves them, whichever
 * thread posted them. The thread running the test acts as the main thread.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/main_thread.h"

namespace korvane {
namespace {

TEST(MainThreadPost, PostedCallsRunLaterOnTheMainThreadInOrder) {
  TMainThreadLoop loop;
  std::vector<int> runs;
  std::vector<std::thread::id> threads;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      // The counter is copied, since the call runs only after the loop has ended.
      loop.Post([&, i] {
        runs.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
  });
  // Joining before anything is served would hang if Post waited for its call to run.
  worker.join();
  EXPECT_TRUE(runs.empty()) << "posting does not wait for the main thread";
  loop.ServeUntil([&] { return runs.size() == 3; });
  EXPECT_EQ(runs, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

TEST(MainThreadPost, TheMainThreadQueuesItsOwnPostsToo) {
  TMainThreadLoop loop;
  int runs = 0;
  loop.Post([&] { ++runs; });
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(loop.ServePending(), 1);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace korvane
