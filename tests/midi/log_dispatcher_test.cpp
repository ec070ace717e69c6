#include "midi/log_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/main_thread.h"
#include "midi/logger.h"
#include "support/alloc_counter.h"
#include "support/patience.h"
#include "support/watched_loop.h"

namespace korvane {
namespace {

using Strings = std::vector<std::string>;

// Records on the main thread; the line "throw" makes it fail.
class TMainThreadLines : public TLogOutput {
 public:
  explicit TMainThreadLines(const TMainThreadLoop& loop) : loop_(loop) {}
  void LogLine(std::string_view line) override {
    EXPECT_TRUE(loop_.IsMainThread());
    if (line == "throw") throw std::runtime_error("log window gone");
    Lines.emplace_back(line);
  }
  Strings Lines;

 private:
  const TMainThreadLoop& loop_;
};

// Serves the main thread until nothing is queued; false when that took too long.
template <class TLog>
bool Drain(TMainThreadLoop& loop, const TLog& log) {
  return test::ServeUntil(loop, [&] { return log.Queued() == 0; });
}

class LogDispatcher : public ::testing::Test {
 protected:
  bool Drain() { return korvane::Drain(loop, *dispatcher); }

  test::TWatchedLoop loop;
  TMainThreadLines out{loop};
  std::unique_ptr<TLogDispatcher> dispatcher = std::make_unique<TLogDispatcher>(loop, &out);
};

TEST_F(LogDispatcher, DeliversLinesInOrderOnTheMainThread) {
  dispatcher->LogLine("IN 0.0: MIDI 90 40 7F");
  dispatcher->LogLine("");
  dispatcher->LogLine("OUT 0.0: MIDI 80 40 00");
  ASSERT_TRUE(Drain());
  EXPECT_EQ(out.Lines, (Strings{"IN 0.0: MIDI 90 40 7F", "", "OUT 0.0: MIDI 80 40 00"}));
}

TEST_F(LogDispatcher, CutsLinesToNinetyNineBytes) {
  const std::string exact(99, 'x');
  const std::string bytes("\x90\x00\xFF", 3);
  const std::string longLine = std::string(99, 'a') + std::string(51, 'b');
  for (const std::string& line : {exact, bytes, longLine})
    dispatcher->LogLine(line);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(out.Lines, (Strings{exact, bytes, std::string(99, 'a')}));
}

// The main thread does not serve while the lines are logged, as when the GUI is busy: the
// first line waits in its delivery and still holds its slot. Once the log has drained it says
// how many lines it dropped.
TEST_F(LogDispatcher, DropsLinesWhileAllSlotsWaitAndCountsThem) {
  for (int i = 1; i <= TLogDispatcher::kSlotCount + 3; ++i)
    dispatcher->LogLine("line " + std::to_string(i));
  EXPECT_EQ(dispatcher->Queued(), TLogDispatcher::kSlotCount);
  EXPECT_FALSE(dispatcher->RoomForLine()) << "a line not even formatted counts as dropped";
  ASSERT_TRUE(Drain());
  ASSERT_EQ(out.Lines.size(), static_cast<size_t>(TLogDispatcher::kSlotCount) + 1);
  for (int i = 0; i < TLogDispatcher::kSlotCount; ++i)
    ASSERT_EQ(out.Lines[i], "line " + std::to_string(i + 1));
  EXPECT_EQ(out.Lines.back(), "4 log lines dropped");
  EXPECT_TRUE(dispatcher->RoomForLine());

  dispatcher->LogLine("after the catch-up");
  ASSERT_TRUE(Drain());
  EXPECT_EQ(out.Lines.back(), "after the catch-up");
}

TEST_F(LogDispatcher, AFailingHandlerLosesOnlyThatLine) {
  for (const char* line : {"before", "throw", "after"})
    dispatcher->LogLine(line);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(out.Lines, (Strings{"before", "after"}));
}

TEST_F(LogDispatcher, LinesWithoutHandlerAreCountedOff) {
  dispatcher->SetOnLine(nullptr);
  dispatcher->LogLine("nobody listens");
  ASSERT_TRUE(Drain());
  dispatcher->SetOnLine(&out);
  dispatcher->LogLine("heard");
  ASSERT_TRUE(Drain());
  EXPECT_EQ(out.Lines, Strings{"heard"});
}

TEST_F(LogDispatcher, LogLineAllocatesNothing) {
  const std::string longLine(150, 'x');
  size_t allocations = 0;
  {
    test::TAllocationCounter counter;
    // Enough to fill the ring, so that dropping is measured as well.
    for (int i = 0; i <= TLogDispatcher::kSlotCount; ++i)
      dispatcher->LogLine(i % 2 == 0 ? std::string_view("IN 0.0: MIDI 90 40 7F") : longLine);
    allocations = counter.Count();
  }
  EXPECT_EQ(allocations, 0u);
  ASSERT_TRUE(Drain());
}

TEST_F(LogDispatcher, KeepsEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kLinesEach = 400;  // all fit: none is dropped
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < kLinesEach; ++i)
        dispatcher->LogLine(std::to_string(t) + ":" + std::to_string(i));
    });
  }
  for (std::thread& writer : writers)
    writer.join();
  ASSERT_TRUE(Drain());
  ASSERT_EQ(out.Lines.size(), static_cast<size_t>(kThreads * kLinesEach));
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : out.Lines) {
    const int t = line[0] - '0';
    EXPECT_EQ(line, std::to_string(t) + ":" + std::to_string(next[t]));
    ++next[t];
  }
}

// Four writers against a reader slowed down by the main thread's hand-over: every line is
// either delivered, in its writer's order, or counted in a note, exactly.
TEST_F(LogDispatcher, WritersNeverWaitAndEveryDroppedLineIsCounted) {
  constexpr int kThreads = 4;
  constexpr int kLinesEach = 5000;
  std::vector<std::thread> writers;
  std::atomic<int> done{0};
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([this, t, &done] {
      char line[16];
      for (int i = 0; i < kLinesEach; ++i) {
        const int length = std::snprintf(line, sizeof line, "%d:%d", t, i);
        dispatcher->LogLine({line, static_cast<size_t>(length)});
      }
      ++done;
    });
  }
  // Served a line at a time meanwhile, so that the ring fills and drains over and over.
  const auto deadline = std::chrono::steady_clock::now() + test::kPatience;
  while (done.load() < kThreads && std::chrono::steady_clock::now() < deadline) {
    loop.WaitForWork(std::chrono::milliseconds(1));
    loop.ServePending();
  }
  for (std::thread& writer : writers)
    writer.join();
  ASSERT_TRUE(Drain());

  std::vector<int> next(kThreads, 0);
  long delivered = 0;
  long dropped = 0;
  for (const std::string& line : out.Lines) {
    const std::string_view note = " log lines dropped";
    if (line.ends_with(note)) {
      dropped += std::stol(line.substr(0, line.size() - note.size()));
      continue;
    }
    int t = -1;
    int i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d:%d", &t, &i), 2) << line;
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    EXPECT_GE(i, next[t]) << "out of order: " << line;
    next[t] = i + 1;
    ++delivered;
  }
  EXPECT_EQ(delivered + dropped, kThreads * kLinesEach);
}

// The dispatcher thread waits in a delivery that only the main thread can complete while the
// main thread destroys the logger.
TEST(Logger, DestroyedWhileADeliveryWaitsForTheMainThread) {
  test::TWatchedLoop loop;
  TMainThreadLines out(loop);
  auto logger = std::make_unique<TLogger>(loop, &out);
  for (int i = 0; i < TLogDispatcher::kSlotCount; ++i)
    logger->LogLine("queued");
  ASSERT_TRUE(loop.WaitForHandovers(1));
  logger.reset();
  EXPECT_TRUE(out.Lines.empty()) << "the handler may be gone with the logger";
}

TEST(Logger, ANewHandlerGetsTheFollowingLines) {
  TMainThreadLoop loop;
  TMainThreadLines first(loop);
  TMainThreadLines second(loop);
  TLogger logger(loop, &first);
  logger.LogLine("one");
  ASSERT_TRUE(Drain(loop, logger));
  logger.SetLogHandler(&second);
  logger.LogLine("two");
  ASSERT_TRUE(Drain(loop, logger));
  EXPECT_EQ(first.Lines, Strings{"one"});
  EXPECT_EQ(second.Lines, Strings{"two"});
}

}  // namespace
}  // namespace korvane
