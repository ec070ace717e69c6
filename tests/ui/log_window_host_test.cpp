/*
 * Opens and closes the log window through its host, over a real controller with loopback MIDI
 * devices, and checks what has to follow: the engine's logging switch, the warning box, the dump
 * of globals and the remembered geometry. The fixture hands the same box object to the controller
 * and to each host, so a test steers and counts the warnings there. A line logged through the
 * engine's context arrives by way of the event loop, which is why the test that logs one runs
 * events before reading it.
 */
#include "ui/monitor/log_window_host.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/kv_high_level.h"
#include "app/message_boxes.h"
#include "app/temp_config_home.h"
#include "engine/trans_engine.h"
#include "engine/translate_params.h"
#include "platform/loopback/loopback_midi_system.h"
#include "qt_patience.h"
#include "support/temp_dir.h"
#include "ui/shell/qt_main_thread.h"

namespace korvane {
namespace {

using test::ProcessEventsUntil;

// Answers OK and ticks the check box when told to; counts what it was asked.
class TTickingBoxes final : public TMessageBoxes {
 public:
  TBoxButton DelayedMessageBox(const std::string&, TBoxType, unsigned, int) override {
    return kButtonOk;
  }
  TBoxButton CheckBoxMessageBox(const std::string& text, TBoxType, unsigned, bool& checked,
                                const std::string& checkText) override {
    Texts.push_back(text);
    CheckTexts.push_back(checkText);
    // With Tick off the caller's value stays as it was passed in.
    if (Tick) checked = true;
    return kButtonOk;
  }
  bool Tick = false;
  std::vector<std::string> Texts;
  std::vector<std::string> CheckTexts;
};

// The "Log Window" command with a controller over loopback devices on the GUI's main thread.
class LogWindowHost : public ::testing::Test {
 protected:
  LogWindowHost() {
    TKVHighLevelSetup setup;
    setup.MainThread = &mainThread;
    setup.Boxes = &boxes;
    setup.MidiSystem = [] { return std::make_unique<TLoopbackMidiSystem>(); };
    setup.DebugOutput = [](std::string_view) {};
    setup.ProgramFile = folder.File("korvane");
    controller = std::make_unique<TKVHighLevel>(std::move(setup));
    controller->CreateEngine();
  }

  // Dereferences the engine, so it is usable once the constructor has run CreateEngine.
  TGlobalTranslateParams& Context() { return controller->Engine()->Context(); }

  // Members go in reverse order: the owner widget and the controller before the boxes and the main
  // thread, whose addresses the controller's setup received.
  test::TTempConfigHome config;
  test::TTempDir folder;
  TQtMainThread mainThread;
  TTickingBoxes boxes;
  std::unique_ptr<TKVHighLevel> controller;
  QWidget owner;
};

// Logging runs exactly while the window is open; the menu's check mark follows it.
TEST_F(LogWindowHost, TheEnginesLogRunsWhileTheWindowIsOpen) {
  TLogWindowHost host(*controller, boxes, owner);
  std::vector<bool> marks;
  host.OnOpenChanged = [&](bool open) { marks.push_back(open); };
  EXPECT_FALSE(Context().IsLogging());
  host.Open();
  ASSERT_NE(host.Form(), nullptr);
  EXPECT_TRUE(Context().IsLogging());
  EXPECT_EQ(host.Form()->windowTitle(), QStringLiteral("Log Window - Velk's Korvane Pro"));

  Context().Log("IN 0.0: a line");
  ASSERT_TRUE(ProcessEventsUntil([&] { return host.Form()->LineCount() == 1; }));
  EXPECT_EQ(host.Form()->Line(0), QStringLiteral("IN 0.0: a line"));

  // Closes the form itself instead of asking the host; the host must notice, drop its pointer at
  // once and stop the logging.
  host.Form()->close();
  EXPECT_EQ(host.Form(), nullptr);
  EXPECT_FALSE(Context().IsLogging());
  // Comparing the whole list also catches a notification sent twice.
  EXPECT_EQ(marks, (std::vector<bool>{true, false}));

  // A second command makes a fresh window.
  host.Open();
  ASSERT_NE(host.Form(), nullptr);
  EXPECT_EQ(host.Form()->LineCount(), 0);
  EXPECT_TRUE(Context().IsLogging());
  host.Close();
  EXPECT_FALSE(Context().IsLogging());
}

// Ticking the warning's check box sets DoNotShowLoggerWarning; set, no warning comes.
TEST_F(LogWindowHost, TheWarningComesUntilItsCheckBoxIsTicked) {
  TLogWindowHost host(*controller, boxes, owner);
  host.Open();
  host.Close();
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(boxes.Texts[0], TLogWindowHost::kWarning);
  EXPECT_EQ(boxes.CheckTexts[0], "Do not show this warning again");
  EXPECT_FALSE(host.DoNotShowWarning);

  boxes.Tick = true;
  host.Open();
  host.Close();
  // This opening still warned, because the first one left the box unticked; the tick counts from
  // the third opening on, which leaves the total at 2.
  EXPECT_EQ(boxes.Texts.size(), 2u);
  EXPECT_TRUE(host.DoNotShowWarning);
  host.Open();
  host.Close();
  EXPECT_EQ(boxes.Texts.size(), 2u) << "no warning once suppressed";
}

TEST_F(LogWindowHost, DumpWritesTheGlobalsIntoTheWindow) {
  TLogWindowHost host(*controller, boxes, owner);
  host.DoNotShowWarning = true;
  host.Open();
  Context().Globals.Set(1, -3);
  host.Form()->findChild<QPushButton*>(QStringLiteral("DumpGlobals"))->click();
  // The dump is three lines long, and the value stored at index 1 appears in the last of them as
  // gb.
  ASSERT_EQ(host.Form()->LineCount(), 3);
  EXPECT_EQ(host.Form()->Line(2), QStringLiteral("gb=-3  "));
}

// The placement stays in the user's settings from one window to the next.
TEST_F(LogWindowHost, ThePlacementComesBackWithTheNextWindow) {
  TLogWindowHost host(*controller, boxes, owner);
  host.DoNotShowWarning = true;
  host.Open();
  const QRect placed(40, 50, 520, 310);
  host.Form()->setGeometry(placed);
  host.Close();
  // The old form has to be gone first, or the geometry read below could be that of the same
  // window.
  ASSERT_TRUE(ProcessEventsUntil([&] { return host.Form() == nullptr; }));
  host.Open();
  EXPECT_EQ(host.Form()->geometry(), placed);
}

}  // namespace
}  // namespace korvane
