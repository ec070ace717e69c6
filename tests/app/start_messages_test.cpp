/*
 * Covers the order of events at program start: whether the start message is posted at once or
 * waits for the window's first show, whether a splash appears, and when the second start runs.
 * TStartMessages posts its two steps to a main thread loop, and the tests serve that loop by hand,
 * so a step runs only inside ServePending. Each step adds its name to a shared list, which gives
 * both the order and the number of runs.
 */
#include "app/start_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_window_settings.h"
#include "base/main_thread.h"

namespace korvane {
namespace {

TEST(WindowStart, TheStartMessageWaitsForTheFirstShowOnlyWhenTheWindowShowsNormally) {
  struct TCase {
    const char* Name;
    bool MainVisible;
    bool StartMinimized;
    TStartupHints Hints;
    bool AtOnce;
  };
  // A window that will not show normally has no first show to wait for, so any one of hidden,
  // minimized or hidden by its placement makes the message go out at once. Maximized still counts
  // as shown. Empty hints leave the decision to the settings.
  const TCase cases[] = {
      {"shown", true, false, {}, false},
      {"hidden by MainVisible", false, false, {}, true},
      {"StartMinimized", true, true, {}, true},
      {"minimized at the last exit", true, false, {TWindowState::Minimized, std::nullopt}, true},
      {"maximized", true, false, {TWindowState::Maximized, true}, false},
      {"hidden by the placement", true, false, {std::nullopt, false}, true},
  };
  for (const TCase& c : cases) {
    TMainWindowSettings settings;
    settings.MainVisible = c.MainVisible;
    settings.StartMinimized = c.StartMinimized;
    EXPECT_EQ(PlanWindowStart(settings, c.Hints).PostStartAtOnce(), c.AtOnce) << c.Name;
  }
  TMainWindowSettings settings;
  EXPECT_TRUE(PlanWindowStart(settings, {}).Splash);
  settings.ShowSplashScreen = false;
  EXPECT_FALSE(PlanWindowStart(settings, {}).Splash);
}

TEST(WindowStart, SplashLabelNamesVersionAndBuild) {
  EXPECT_EQ(SplashLabel("0.10", "7"), "V0.10 build 7");
  EXPECT_EQ(SplashLabel("", ""), "V build ");
}

class StartMessages : public ::testing::Test {
 protected:
  // The steps write to the fixture's list through this. messages is declared last and so is
  // destroyed before the list and the loop it uses.
  StartMessages()
      : messages(std::make_unique<TStartMessages>(
            loop, TStartMessages::TSteps{[this] { steps.push_back("start"); },
                                         [this] { steps.push_back("second"); }})) {}

  TMainThreadLoop loop;
  std::vector<std::string> steps;
  std::unique_ptr<TStartMessages> messages;
};

TEST_F(StartMessages, WithoutASplashTheSecondStartFollowsTheStartOnce) {
  messages->PostStart();
  EXPECT_TRUE(steps.empty()) << "posted, not run inside the call";
  // A second post while the first is still waiting must not run either step twice.
  messages->PostStart();
  loop.ServePending();
  // Served again so that a step posted during the first round, or one posted twice, would show up.
  loop.ServePending();
  EXPECT_EQ(steps, (std::vector<std::string>{"start", "second"}));
  EXPECT_TRUE(messages->SecondStartDone());
}

TEST_F(StartMessages, TheSplashTimerHoldsTheSecondStartUntilTheSplashHides) {
  // While the splash is timing, the start runs but does not bring the second start with it.
  messages->SetSplashTiming(true);
  messages->PostStart();
  loop.ServePending();
  loop.ServePending();
  EXPECT_EQ(steps, (std::vector<std::string>{"start"}));
  messages->SplashHidden();
  // Hiding is reported twice, yet the second start runs once.
  messages->SplashHidden();
  loop.ServePending();
  EXPECT_EQ(steps, (std::vector<std::string>{"start", "second"}));
}

// The splash may hide (a click) before the window was first shown: the second start, which
// runs the deferred start itself, is not posted twice when the start message comes later.
TEST_F(StartMessages, ASplashThatHidesFirstLeavesOneSecondStart) {
  messages->SetSplashTiming(true);
  // The splash hides before any start was posted, so the second start is queued first and the list
  // reads "second", "start".
  messages->SplashHidden();
  messages->PostStart();
  loop.ServePending();
  loop.ServePending();
  EXPECT_EQ(steps, (std::vector<std::string>{"second", "start"}));
}

TEST_F(StartMessages, CallsQueuedAfterTheEndDoNothing) {
  messages->PostStart();
  // Destroyed while its call is still queued in the loop, which lives on. Serving that call must
  // neither run a step nor touch the destroyed object.
  messages.reset();
  loop.ServePending();
  EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace korvane
