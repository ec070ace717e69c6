#include "engine/translate_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event_records.h"

namespace korvane {
namespace {

struct CaptureLog : TLogOutput {
  void LogLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

TEST(ContextLog, LinesOnlyWhileAnOutputIsSet) {
  TGlobalTranslateParams context;
  CaptureLog log;
  TTransEventRec event;
  event.PresetIndex = 0;
  event.EntryIndex = 2;
  TTransExecRec record;
  record.PresetIndex = 3;
  record.EntryIndex = 1;

  EXPECT_FALSE(context.IsLogging());
  context.LogIn(event, "lost");
  context.SetLogOutput(&log);
  EXPECT_TRUE(context.IsLogging());
  context.LogIn(event, "MIDI 90 40 7F");
  context.LogOut(record, "MIDI C0 2C");
  context.Log("plain");
  context.SetLogOutput(nullptr);
  context.Log("lost too");
  EXPECT_FALSE(context.IsLogging());
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"IN 0.2: MIDI 90 40 7F", "OUT 3.1: MIDI C0 2C", "plain"}));
}

TEST(ContextProcessing, NotifiesOnlyOnRealChange) {
  TGlobalTranslateParams context;
  int calls = 0;
  context.OnEnabledChanged = [&](TGlobalTranslateParams& sender) {
    EXPECT_EQ(&sender, &context);
    ++calls;
  };
  EXPECT_TRUE(context.ProcessingEnabled());
  context.SetProcessingEnabled(true);
  context.SetProcessingEnabled(false);
  context.SetProcessingEnabled(false);
  context.SetProcessingEnabled(true);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace korvane
