#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/key_switches.h"
#include "qt_patience.h"
#include "ui/shell/application_activation.h"
#include "ui/shell/qt_main_thread.h"
#include "ui/shell/qt_one_shot_timer.h"
#include "ui/shell/tray_icon.h"
#include "ui/shell/velk_memo.h"

namespace korvane {
namespace {

using test::ProcessEventsUntil;

// Calls posted from several workers run on the GUI thread, each worker's in its order, woken
// by Qt's event loop alone.
TEST(QtMainThread, PostedCallsRunOnTheGuiThreadInOrder) {
  TQtMainThread mainThread;
  constexpr int kWorkers = 4;
  constexpr int kCalls = 1000;
  std::vector<std::vector<int>> seen(kWorkers);
  std::vector<std::thread::id> threads;
  std::atomic<int> ran{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < kCalls; ++i) {
        mainThread.Post([&, w, i] {
          seen[w].push_back(i);
          if (threads.empty() || threads.back() != std::this_thread::get_id())
            threads.push_back(std::this_thread::get_id());
          ++ran;
        });
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  ASSERT_TRUE(ProcessEventsUntil([&] { return ran == kWorkers * kCalls; }));
  for (int w = 0; w < kWorkers; ++w) {
    ASSERT_EQ(seen[w].size(), static_cast<size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i)
      ASSERT_EQ(seen[w][i], i) << "worker " << w;
  }
  EXPECT_EQ(threads, std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST(QtMainThread, RunOnMainAndWaitReturnsAfterTheCallAndPassesItsFailureOn) {
  TQtMainThread mainThread;
  std::atomic<bool> ranOnMain{false};
  std::atomic<bool> returned{false};
  std::atomic<bool> failed{false};
  const std::thread::id main = std::this_thread::get_id();
  std::thread worker([&] {
    mainThread.RunOnMainAndWait([&] { ranOnMain = std::this_thread::get_id() == main; });
    returned = true;
    try {
      mainThread.RunOnMainAndWait([] { throw std::runtime_error("refused"); });
    } catch (const std::runtime_error&) {
      failed = true;
    }
  });
  EXPECT_TRUE(ProcessEventsUntil([&] { return failed.load(); }));
  worker.join();
  EXPECT_TRUE(ranOnMain);
  EXPECT_TRUE(returned);

  // On the main thread itself it runs at once.
  bool now = false;
  mainThread.RunOnMainAndWait([&] { now = true; });
  EXPECT_TRUE(now);
}

// The main thread waits for a worker that itself waits for the main thread (the log dispatcher
// and the event monitor end that way): ServeUntil serves the worker's call without Qt's event
// loop.
TEST(QtMainThread, ServeUntilServesAWorkerWaitingForTheMainThread) {
  TQtMainThread mainThread;
  std::atomic<bool> finished{false};
  int served = 0;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i)
      mainThread.RunOnMainAndWait([&] { ++served; });
    finished = true;
  });
  mainThread.ServeUntil([&] { return finished.load(); });
  worker.join();
  EXPECT_EQ(served, 100);
  // The wake-ups queued meanwhile find nothing left to do.
  QCoreApplication::processEvents();
  EXPECT_EQ(served, 100);
}

TEST(QtOneShotTimer, FiresOnceOnQtsLoopUnlessStoppedOrStartedAgain) {
  std::unique_ptr<TOneShotTimer> timer = CreateQtOneShotTimer();
  int fired = 0;
  timer->Start(1, [&] { ++fired; });
  ASSERT_TRUE(ProcessEventsUntil([&] { return fired > 0; }));
  QTest::qWait(20);
  EXPECT_EQ(fired, 1);

  // Started again from its own firing, as the delayed rescan does.
  int chained = 0;
  std::function<void()> again = [&] {
    if (++chained < 3) timer->Start(1, again);
  };
  timer->Start(1, again);
  ASSERT_TRUE(ProcessEventsUntil([&] { return chained == 3; }));

  timer->Start(1, [&] { ADD_FAILURE() << "a stopped timer fired"; });
  timer->Stop();
  timer->Start(50000, [&] { ADD_FAILURE() << "a replaced timer's call ran"; });
  timer->Start(1, [&] { ++fired; });
  ASSERT_TRUE(ProcessEventsUntil([&] { return fired == 2; }));
  QTest::qWait(20);
  timer.reset();
}

// "Suppress outgoing keystroke when active" depends on it.
TEST(ApplicationActivation, KeySwitchesFollowTheActiveWindow) {
  TKeySwitches switches;
  switches.SetSuppressKeysWhenActive(true);
  QObject context;
  FollowApplicationActivation(switches, context);
  QWidget window;
  window.show();
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) GTEST_SKIP() << "the platform activates no window";
  ASSERT_TRUE(ProcessEventsUntil([&] { return switches.ApplicationActive(); }));
  EXPECT_TRUE(switches.OutgoingSuppressed());
  // The offscreen platform keeps the application active; the desktop's news is emitted here.
  emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_FALSE(switches.ApplicationActive());
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// The state index is incoming + 2 x outgoing + 4 x translating; the icon is swapped only when
// the state changes.
TEST(TrayAnimation, ChoosesTheIconByTheActivityAndSwapsOnlyOnChange) {
  TTrayAnimation tray;
  ASSERT_TRUE(tray.AnimationPossible());
  EXPECT_EQ(tray.State(), 0);
  for (int state = 0; state < TTrayAnimation::kStates; ++state) {
    tray.ShowActivity((state & 1) != 0, (state & 2) != 0, (state & 4) != 0);
    EXPECT_EQ(tray.State(), state);
    EXPECT_FALSE(tray.Icon().icon().isNull());
  }
  const int swaps = tray.Swaps();
  tray.ShowActivity(true, true, true);
  EXPECT_EQ(tray.Swaps(), swaps) << "the same state again";
  tray.ShowActivity(false, false, false);
  EXPECT_EQ(tray.Swaps(), swaps + 1);
}

TEST(TrayAnimation, ToolTipIsTheTitleAndVersionCutTo62) {
  EXPECT_EQ(TTrayAnimation::ToolTip("0.10"), QStringLiteral("Velk's Korvane Pro V0.10"));
  const QString longer = TTrayAnimation::ToolTip(std::string(80, '9'));
  EXPECT_EQ(longer.size(), 62);
  EXPECT_TRUE(longer.startsWith(QStringLiteral("Velk's Korvane Pro V999")));
}

// Offscreen, as under Xvfb, there is no notification area: the icon is never shown there, so
// nothing may count on it to bring a hidden window back.
TEST(TrayAnimation, NotShownWithoutANotificationArea) {
  if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this desktop has a tray";
  TTrayAnimation tray;
  tray.SetShown(true);
  EXPECT_FALSE(tray.Shown());
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(VelkMemo, GutterTextPadsShortNumbers) {
  struct TCase {
    int Number;
    int Digits;
    const char* Text;
  };
  const TCase cases[] = {
      {12, 5, "000012"},    {12345, 5, "012345"}, {123456, 5, "123456"}, {7, 0, "7"},
      {1, 1, "01"},         {99, 1, "99"},        {3, -2, "3"},  // below 0 counts as 0
      {5, 12, "000000005"},                                      // above 8 counts as 8
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TVelkMemo::GutterText(c.Number, c.Digits), QString::fromLatin1(c.Text))
        << c.Number << " with " << c.Digits;
  }
}

TEST(VelkMemo, TheGutterTakesItsWidthOnlyWhenShown) {
  TVelkMemo memo;
  EXPECT_EQ(memo.GutterWidth(), 0);
  memo.SetGutterMinimumWidth(43);
  memo.SetLeadingDigits(5);
  memo.SetGutterVisible(true);
  EXPECT_GE(memo.GutterWidth(), 43);
  EXPECT_EQ(memo.viewport()->x(), memo.contentsRect().left() + memo.GutterWidth());
  memo.SetGutterVisible(false);
  EXPECT_EQ(memo.viewport()->x(), memo.contentsRect().left());
}

}  // namespace
}  // namespace korvane
