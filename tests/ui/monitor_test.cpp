#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <string>
#include <thread>

#include "app/global_variables_dump.h"
#include "base/activity_flags.h"
#include "engine/translate_params.h"
#include "midi/log_dispatcher.h"
#include "midi/logger.h"
#include "midi/show_events.h"
#include "qt_patience.h"
#include "ui/monitor/activity_lamp.h"
#include "ui/monitor/error_window.h"
#include "ui/monitor/event_monitor_panel.h"
#include "ui/monitor/log_window.h"
#include "ui/shell/qt_main_thread.h"

namespace korvane {
namespace {

using test::ProcessEventsUntil;

// The log window as the engine's log output, on the GUI's main thread.
class LogWindow : public ::testing::Test {
 protected:
  LogWindow() {
    context.MainThread = &mainThread;
    context.SetLogOutput(&form);
  }
  ~LogWindow() override { context.SetLogOutput(nullptr); }

  // Until every line logged so far is in the window.
  bool Deliver() {
    return ProcessEventsUntil([&] { return context.Logger()->Queued() == 0; });
  }

  TQtMainThread mainThread;
  TLoggerForm form;
  TGlobalTranslateParams context;
};

// The GUI thread is busy (here: joining the worker) while a worker logs: the dispatcher holds
// 2000 lines, the 2001st is dropped, and once the GUI thread is back the 2000 arrive in order,
// followed by the note of the loss.
TEST_F(LogWindow, LinesArriveInOrderAndThe2001stIsDroppedWhileTheWindowIsBlocked) {
  constexpr int kLines = TLogDispatcher::kSlotCount + 1;
  std::thread worker([&] {
    for (int i = 0; i < kLines; ++i)
      context.Log("line " + std::to_string(i));
  });
  worker.join();
  ASSERT_TRUE(Deliver());
  ASSERT_EQ(form.LineCount(), TLogDispatcher::kSlotCount + 1);
  for (int i = 0; i < TLogDispatcher::kSlotCount; ++i)
    ASSERT_EQ(form.Line(i), QStringLiteral("line %1").arg(i));
  EXPECT_EQ(form.Line(TLogDispatcher::kSlotCount), QStringLiteral("1 log lines dropped"));
}

TEST_F(LogWindow, ClearEmptiesTheTextAndLinesGoOnAfterIt) {
  context.Log("first");
  ASSERT_TRUE(Deliver());
  form.findChild<QPushButton*>(QStringLiteral("Clear"))->click();
  EXPECT_EQ(form.LineCount(), 0);
  context.Log("second");
  ASSERT_TRUE(Deliver());
  ASSERT_EQ(form.LineCount(), 1);
  EXPECT_EQ(form.Line(0), QStringLiteral("second"));
}

// A burst scrolls the view to its last line once the follow timer has run; paused, the view
// stays where it is while lines still arrive, and follows again when resumed.
TEST_F(LogWindow, TheViewFollowsTheLastLineUnlessPaused) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QScrollBar* bar = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo"))->verticalScrollBar();
  for (int i = 0; i < 300; ++i)
    form.LogLine("burst " + std::to_string(i));
  ASSERT_TRUE(
      ProcessEventsUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));

  auto* pause = form.findChild<QCheckBox*>(QStringLiteral("Pause"));
  pause->setChecked(true);
  bar->setValue(0);
  for (int i = 0; i < 300; ++i)
    form.LogLine("while paused " + std::to_string(i));
  QTest::qWait(4 * TLoggerForm::kFollowMs);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(form.LineCount(), 600);

  pause->setChecked(false);
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(LogWindow, DumpListsTheGlobalsThroughItsHandler) {
  auto* dump = form.findChild<QPushButton*>(QStringLiteral("DumpGlobals"));
  EXPECT_FALSE(dump->isEnabled()) << "no handler yet";
  context.Globals.Set(0, 5);
  form.SetDumpHandler([&] {
    for (const std::string& line : GlobalVariablesDump(context.Globals))
      form.LogLine(line);
  });
  ASSERT_TRUE(dump->isEnabled());
  dump->click();
  ASSERT_EQ(form.LineCount(), 3);
  EXPECT_EQ(form.Line(1), QStringLiteral("List of all global non-zero variables:"));
  EXPECT_EQ(form.Line(2), QStringLiteral("ga=5  "));
  form.SetDumpHandler(nullptr);
  EXPECT_FALSE(dump->isEnabled());
}

TEST_F(LogWindow, ClosingRunsTheClosedCallback) {
  int closed = 0;
  form.OnClosed = [&] { ++closed; };
  form.show();
  form.findChild<QPushButton*>(QStringLiteral("Close"))->click();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(form.isVisible());
}

TEST(ErrorWindow, CollectsErrorsAndComesForward) {
  TErrorWindow errors;
  EXPECT_EQ(errors.Form(), nullptr);
  errors.Mark();  // nothing to mark yet
  EXPECT_FALSE(errors.ShowIfNew());

  errors.AddError("ERROR:\r\nMessage queue is full!");
  TErrForm* form = errors.Form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Errors"));
  errors.AddError("Project file does not exist: x.kvpj");
  ASSERT_EQ(form->LineCount(), 3);
  EXPECT_EQ(form->Line(0), QStringLiteral("ERROR:"));
  EXPECT_EQ(form->Line(1), QStringLiteral("Message queue is full!"));
  EXPECT_EQ(form->Line(2), QStringLiteral("Project file does not exist: x.kvpj"));
}

// Two loads in a row: the second mark separates the first load's errors, and the window comes
// back only when the second load added lines.
TEST(ErrorWindow, MarkAndShowIfNew) {
  TErrorWindow errors;
  errors.Mark();
  errors.AddError("first load failed");
  EXPECT_TRUE(errors.ShowIfNew());
  TErrForm* form = errors.Form();
  form->hide();

  errors.Mark();
  ASSERT_EQ(form->LineCount(), 2);
  EXPECT_EQ(form->Line(1), QString::fromLatin1(TErrForm::kSeparator));
  EXPECT_FALSE(errors.ShowIfNew());
  EXPECT_FALSE(form->isVisible());

  form->AddText("second load failed");
  EXPECT_TRUE(errors.ShowIfNew());
  EXPECT_TRUE(form->isVisible());
}

TEST(ErrorWindow, AnErrorAfterClosingStartsAFreshWindow) {
  TErrorWindow errors;
  errors.AddError("old");
  QPointer<TErrForm> first = errors.Form();
  first->findChild<QPushButton*>(QStringLiteral("Close"))->click();
  EXPECT_EQ(errors.Form(), nullptr);
  // Outside an event loop Qt frees deferred deletions only when asked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(first, nullptr) << "freed once closed";

  errors.AddError("new");
  ASSERT_NE(errors.Form(), nullptr);
  ASSERT_EQ(errors.Form()->LineCount(), 1);
  EXPECT_EQ(errors.Form()->Line(0), QStringLiteral("new"));
}

TEST(EventMonitorPanel, ElevenLampsInTheOrderOfTheActivityBits) {
  TEventMonitorPanel panel;
  const char* const names[TActivityLamps::kCount] = {
      "ICTranslating", "ICMidiIn",   "ICMidiOut",   "ICMTC",    "ICAS",
      "ICTimerIn",     "ICTimerOut", "ICKeyIn",     "ICKeyOut", nullptr,
      "ICMouseOut",    nullptr,      "ICRouterOut", nullptr,    nullptr};
  for (int bit = 0; bit < TActivityLamps::kCount; ++bit) {
    TLampWidget* lamp = panel.Lamp(bit);
    if (names[bit] == nullptr) {
      EXPECT_EQ(lamp, nullptr) << bit;
      EXPECT_EQ(panel.Controls()[bit], nullptr) << bit;
      continue;
    }
    ASSERT_NE(lamp, nullptr) << bit;
    EXPECT_EQ(lamp->objectName(), QString::fromLatin1(names[bit]));
    EXPECT_EQ(panel.Controls()[bit], lamp);
    EXPECT_EQ(lamp->Max(), 4);
  }
}

// The monitor's clock starts with the program, as the GUI's does: no lamp glows before any
// activity, one glows once reported and goes dark again.
TEST(EventMonitorPanel, LampsStartDarkAndLightOnActivity) {
  TQtMainThread mainThread;
  TEventMonitorPanel panel;
  std::atomic<uint32_t> now{0};
  std::atomic<int> reads{0};
  TShowEvents monitor(panel.Controls(), nullptr, mainThread, [&] {
    ++reads;
    return now.load();
  });
  monitor.SetIndicatorsEnabled(true);
  ASSERT_TRUE(ProcessEventsUntil([&] { return reads > 0; }));
  QTest::qWait(50);  // a show the first computation asked for has been served
  for (int bit = 0; bit < TActivityLamps::kCount; ++bit) {
    if (panel.Lamp(bit) != nullptr) {
      EXPECT_EQ(panel.Lamp(bit)->Position(), 0) << bit;
    }
  }
  monitor.Trigger(kActivityTimerOut);  // wakes the monitor; the lamp of bit 6 only
  ASSERT_TRUE(ProcessEventsUntil([&] { return panel.Lamp(6)->Position() == 1; }));
  for (int bit = 0; bit < TActivityLamps::kCount; ++bit) {
    if (bit != 6 && panel.Lamp(bit) != nullptr) {
      EXPECT_EQ(panel.Lamp(bit)->Position(), 0) << bit;
    }
  }
  now = 150;
  EXPECT_TRUE(ProcessEventsUntil([&] { return panel.Lamp(6)->Position() == 3; }));
  now = 300;
  EXPECT_TRUE(ProcessEventsUntil([&] { return panel.Lamp(6)->Position() == 0; }));
  monitor.StopMonitor();
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Freed with its owner, never closed: the callback still runs, once.
TEST(LogWindowLife, FreedWithoutClosingStillSaysItIsGone) {
  int closed = 0;
  {
    TLoggerForm form;
    form.OnClosed = [&] { ++closed; };
    form.show();
  }
  EXPECT_EQ(closed, 1);
  {
    TLoggerForm form;
    form.OnClosed = [&] { ++closed; };
    form.show();
    form.close();
  }
  EXPECT_EQ(closed, 2) << "closed, then freed: once";
}

}  // namespace
}  // namespace korvane
