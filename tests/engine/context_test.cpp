/*
 * Drives the logging and the processing switch of TGlobalTranslateParams. Logged lines wait until
 * logThread.Deliver runs, so a test logs, delivers and then compares what reached the recording
 * log. Setting an output turns logging on and setting null turns it off, which one test does over
 * and over while other threads log. The last test counts the callback that reports a change of the
 * processing switch.
 */
#include "engine/translate_params.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/event_records.h"
#include "support/alloc_counter.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

class ContextLog : public ::testing::Test {
 protected:
  // The indexes become the prefixes of the logged lines: the event's 0 and 2 give IN 0.2, the
  // record's 3 and 1 give OUT 3.1.
  ContextLog() {
    event.PresetIndex = 0;
    event.EntryIndex = 2;
    record.PresetIndex = 3;
    record.EntryIndex = 1;
  }

  TGlobalTranslateParams context;
  test::TLogMainThread logThread{context};
  test::TRecordingLog log;
  TTransEventRec event;
  TTransExecRec record;
};

TEST_F(ContextLog, LinesOnlyWhileAnOutputIsSet) {
  EXPECT_FALSE(context.IsLogging());
  context.LogIn(event, "lost");
  context.SetLogOutput(&log);
  EXPECT_TRUE(context.IsLogging());
  context.LogIn(event, "MIDI 90 40 7F");
  context.LogOut(record, "MIDI C0 2C");
  context.Log("plain");
  logThread.Deliver();
  context.SetLogOutput(nullptr);
  EXPECT_EQ(context.Logger(), nullptr) << "no thread and no queue while nobody reads the log";
  context.Log("lost too");
  EXPECT_FALSE(context.IsLogging());
  EXPECT_EQ(log.Lines,
            (std::vector<std::string>{"IN 0.2: MIDI 90 40 7F", "OUT 3.1: MIDI C0 2C", "plain"}));
}

TEST_F(ContextLog, LinesAreCutToNinetyNineCharacters) {
  context.SetLogOutput(&log);
  // The limit of 99 covers the prefix as well: "IN 0.2: " takes 8 characters, which leaves room
  // for 91 of the 150.
  const std::string description(150, 'd');
  context.LogIn(event, description);
  context.Log(description);
  logThread.Deliver();
  EXPECT_EQ(log.Lines,
            (std::vector<std::string>{"IN 0.2: " + std::string(91, 'd'), std::string(99, 'd')}));
}

TEST_F(ContextLog, AnotherOutputTakesOverTheSameLogger) {
  test::TRecordingLog other;
  context.SetLogOutput(&log);
  const TLogger* logger = context.Logger();
  context.Log("first");
  logThread.Deliver();
  context.SetLogOutput(&other);
  EXPECT_EQ(context.Logger(), logger);
  context.Log("second");
  logThread.Deliver();
  EXPECT_EQ(log.Lines, std::vector<std::string>{"first"});
  EXPECT_EQ(other.Lines, std::vector<std::string>{"second"});
}

TEST_F(ContextLog, LoggingAllocatesNothing) {
  context.SetLogOutput(&log);
  const std::string description(150, 'd');
  // The description is built before the counter starts, and the count is taken before the
  // assertions, so their own allocations stay out of it.
  size_t allocations = 0;
  {
    test::TAllocationCounter counter;
    context.LogIn(event, description);
    context.LogOut(record, "MIDI C0 2C");
    context.Log(description);
    allocations = counter.Count();
  }
  EXPECT_EQ(allocations, 0u);
  logThread.Deliver();
  EXPECT_EQ(log.Lines.size(), 3u);
}

TEST(ContextLogSetup, AnOutputNeedsAMainThread) {
  TGlobalTranslateParams context;
  test::TRecordingLog log;
  EXPECT_THROW(context.SetLogOutput(&log), std::logic_error);
  EXPECT_FALSE(context.IsLogging());
}

// Threads that saw logging on may still be queueing a line when the main thread switches the
// log off; the logger must not be freed under them.
TEST_F(ContextLog, SwitchingOffWhileThreadsLog) {
  std::atomic<bool> done{false};
  std::vector<std::thread> loggers;
  for (int t = 0; t < 3; ++t) {
    loggers.emplace_back([&] {
      while (!done)
        context.LogOut(record, "MIDI C0 2C");
    });
  }
  for (int i = 0; i < 200; ++i) {
    context.SetLogOutput(&log);
    context.SetLogOutput(nullptr);
  }
  done = true;
  for (std::thread& logger : loggers)
    logger.join();
  // How many lines arrive is left open, and none would pass too; those that did arrive must be
  // whole.
  for (const std::string& line : log.Lines)
    EXPECT_EQ(line, "OUT 3.1: MIDI C0 2C");
}

TEST(ContextProcessing, NotifiesOnlyOnRealChange) {
  TGlobalTranslateParams context;
  int calls = 0;
  context.OnEnabledChanged = [&](TGlobalTranslateParams& sender) {
    EXPECT_EQ(&sender, &context);
    ++calls;
  };
  EXPECT_TRUE(context.ProcessingEnabled());
  // The switch starts on, so the first and third of these calls change nothing, and the second and
  // fourth bring the count to 2.
  context.SetProcessingEnabled(true);
  context.SetProcessingEnabled(false);
  context.SetProcessingEnabled(false);
  context.SetProcessingEnabled(true);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace korvane
