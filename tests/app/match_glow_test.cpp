/*
 * Checks the glow that shows which entries and presets have just matched. Poll compares the
 * entries' match counters with what it saw before, lights what has moved at full strength and lets
 * the rest fade. Tests raise a counter with Fire and then call Poll, since nothing lights up
 * between polls.
 */
#include "app/match_glow.h"

#include <gtest/gtest.h>

#include "base/main_thread.h"
#include "engine/preset_handler.h"
#include "engine/trans_engine.h"
#include "engine/trans_list.h"

namespace korvane {
namespace {

// Two presets of two entries each; the counters are bumped by hand as walks do.
class MatchGlow : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Drums", "Keys"}) {
      ASSERT_TRUE(project.AddPreset(name));
      TTransList& preset = *project.Get(project.Count() - 1);
      preset.Add(TEntryRef::Make("one"));
      preset.Add(TEntryRef::Make("two"));
    }
    // A first look while the counters are still 0, so that a later poll lights just what a test
    // fires.
    glow.Poll(project);
  }

  TTransMsg& Entry(int preset, int row) { return *project.Get(preset)->Get(row); }
  void Fire(int preset, int row) { Entry(preset, row).MatchCount.fetch_add(1); }

  // The order matters: engine is built on loop, and project refers into engine.
  TMainThreadLoop loop;
  TTransEngine engine{loop};
  TPresetHandler& project = engine.Project();
  TMatchGlow glow;
};

// Entries count from 0: one that matched before the first look lights up at it.
TEST_F(MatchGlow, AnEntryThatMatchedBeforeTheFirstLookLightsUp) {
  EXPECT_FALSE(glow.Glowing());
  TMatchGlow fresh;
  Fire(0, 0);
  fresh.Poll(project);
  EXPECT_EQ(fresh.EntryGlow(&Entry(0, 0)), TMatchGlow::kFull);
  EXPECT_EQ(fresh.PresetGlow(project.Get(0)), TMatchGlow::kFull);
  EXPECT_EQ(fresh.EntryGlow(&Entry(1, 0)), 0);
}

TEST_F(MatchGlow, AMatchLightsItsEntryAndPresetThenFadesToDark) {
  Fire(1, 1);
  glow.Poll(project);
  EXPECT_EQ(glow.EntryGlow(&Entry(1, 1)), TMatchGlow::kFull);
  EXPECT_EQ(glow.PresetGlow(project.Get(1)), TMatchGlow::kFull);
  EXPECT_EQ(glow.EntryGlow(&Entry(1, 0)), 0);
  EXPECT_EQ(glow.PresetGlow(project.Get(0)), 0);

  glow.Poll(project);
  const int faded = glow.EntryGlow(&Entry(1, 1));
  EXPECT_LT(faded, TMatchGlow::kFull);
  EXPECT_GT(faded, 0);
  EXPECT_EQ(glow.PresetGlow(project.Get(1)), faded);

  // Starts at 1 for the fading poll already made above. The limit of 100 ends the loop should the
  // glow not go out.
  int polls = 1;
  while (glow.Glowing() && polls < 100) {
    glow.Poll(project);
    ++polls;
  }
  EXPECT_EQ(glow.EntryGlow(&Entry(1, 1)), 0);
  // The division rounds up because a last, partial step still takes a poll. For example, a full
  // glow of 100 with a step of 30 would need 129 / 30 = 4 polls.
  EXPECT_EQ(polls, (TMatchGlow::kFull + TMatchGlow::kFadeStep - 1) / TMatchGlow::kFadeStep);

  // Another match lights it again at full.
  Fire(1, 1);
  glow.Poll(project);
  EXPECT_EQ(glow.EntryGlow(&Entry(1, 1)), TMatchGlow::kFull);
}

TEST_F(MatchGlow, ClearDarkensAllAndDeletedPresetsAreForgotten) {
  Fire(0, 1);
  glow.Poll(project);
  glow.Clear();
  EXPECT_EQ(glow.EntryGlow(&Entry(0, 1)), 0);
  EXPECT_FALSE(glow.Glowing());

  Fire(0, 1);
  glow.Poll(project);
  // Kept from before the deletion, because index 0 then stands for the preset that followed.
  const TTransList* gone = project.Get(0);
  ASSERT_TRUE(project.DeletePreset(0));
  glow.Poll(project);
  EXPECT_EQ(glow.PresetGlow(gone), 0);
  EXPECT_FALSE(glow.Glowing());
}

}  // namespace
}  // namespace korvane
