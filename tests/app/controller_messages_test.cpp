/*
 * Follows messages, log lines and errors from the controller and its engine to the message sink,
 * the debug output and the log window, and checks the controller's life from creation to shutdown.
 * Calls to Message reach the sink directly, whereas engine log lines and errors from other threads
 * wait in the main loop, so the tests serve the loop before they look. Take is called first where
 * older messages would blur the result.
 */
#include <gtest/gtest.h>

#include <thread>

#include "actions/hook_manager.h"
#include "controller_fixture.h"
#include "engine/trans_engine.h"
#include "engine/translate_params.h"
#include "platform/fake/fake_watch_library.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

using test::ControllerTest;
using test::TMessages;
using TLines = std::vector<std::string>;

using ControllerMessages = ControllerTest;

// A second instance of the program on the same display: the watch library's receiver is taken.
class ControllerKeystrokeInput : public ControllerTest {
 protected:
  // Both must be set before Make, which hands the manager to the controller; the fake then acts as
  // if another instance held the receiver.
  ControllerKeystrokeInput() {
    library.OtherReceiver = true;
    hookManager = &manager;
  }

  // Declared before the manager that is given it, so it is destroyed after it. TearDown frees the
  // controller before either goes.
  TFakeWatchLibrary library;
  TTransHookManager manager{loop, library};
};

// At the first notification of a project, even one without keystroke triggers; the project's
// entries only look at MIDI.
TEST_F(ControllerKeystrokeInput, TakingTheKeystrokeInputOverIsShownInAMessageBox) {
  TKVHighLevel& kv = Make();
  kv.CreateEngine();
  kv.SetProjectFile(WriteFile("keys.kvpj", test::kProjectText));
  ASSERT_TRUE(kv.LoadProject(false, false));
  EXPECT_EQ(shown.str(), "Error: Another instance already uses libkvkeyin.so.\nOverriding it.\n");
  EXPECT_NE(library.Receiver(), nullptr) << "this instance receives the keys now";
  // The manager belongs to this fixture and lives on after the controller, so Shutdown has to take
  // its ShowError away.
  kv.Shutdown();
  EXPECT_FALSE(manager.Watch.ShowError) << "the boxes end with the controller";
}

TEST_F(ControllerMessages, DetailsReachTheDebugOutputOnlyInVerboseMode) {
  TKVHighLevel& kv = Make();
  kv.Message("plain", 0);
  kv.Message("detail", 1);
  kv.Message("error", 2);
  kv.SetVerboseMode(true);
  kv.Message("detail again", 1);
  kv.DebugOutput = false;
  kv.Message("unseen", 2);
  // Three of five get through: the first detail comes while verbose is off, and the last error
  // while DebugOutput is false. The program's name is put in front here but not in the sink.
  EXPECT_EQ(debugOutput, (TLines{"Velk's Korvane Pro: plain", "Velk's Korvane Pro: error",
                                 "Velk's Korvane Pro: detail again"}));
  // The sink hears every message.
  EXPECT_EQ(
      Take(),
      (TMessages{{"plain", 0}, {"detail", 1}, {"error", 2}, {"detail again", 1}, {"unseen", 2}}));
}

TEST_F(ControllerMessages, TheEnginesLogRunsWhileDebugOrVerbose) {
  TKVHighLevel& kv = Make();
  kv.SetVerboseMode(true);
  // Verbose was set before the engine existed, so the new engine has to take it over.
  kv.CreateEngine();
  TGlobalTranslateParams& context = kv.Engine()->Context();
  EXPECT_TRUE(context.IsLogging());
  kv.SetVerboseMode(false);
  EXPECT_FALSE(context.IsLogging());
  kv.SetDebugMode(true);
  EXPECT_TRUE(context.IsLogging());

  // The wait below ends as soon as the list holds a message, so older ones must go first.
  Take();
  context.Log("a log line");
  loop.ServeUntil([&] { return !messages.empty(); });
  EXPECT_EQ(Take(), (TMessages{{"a log line", 0}}));
  kv.SetDebugMode(false);
  EXPECT_FALSE(context.IsLogging());
}

// The log window and --verbose both take the engine's lines: opening or closing the window
// does not end the other's, and switching verbose off does not close the window's.
TEST_F(ControllerMessages, TheLogWindowAndVerboseModeBothGetTheLines) {
  TKVHighLevel& kv = Make();
  kv.SetVerboseMode(true);
  kv.CreateEngine();
  TGlobalTranslateParams& context = kv.Engine()->Context();
  test::TRecordingLog window;
  kv.SetLogWindow(&window);
  Take();
  context.Log("to both");
  test::DeliverLog(context, loop);
  EXPECT_EQ(Take(), (TMessages{{"to both", 0}}));
  EXPECT_EQ(window.Lines, TLines{"to both"});

  kv.SetVerboseMode(false);
  ASSERT_TRUE(context.IsLogging()) << "the window still wants the lines";
  context.Log("to the window");
  test::DeliverLog(context, loop);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(window.Lines, (TLines{"to both", "to the window"}));

  kv.SetVerboseMode(true);
  kv.SetLogWindow(nullptr);
  ASSERT_TRUE(context.IsLogging()) << "verbose mode still wants the lines";
  context.Log("to the messages");
  test::DeliverLog(context, loop);
  EXPECT_EQ(Take(), (TMessages{{"to the messages", 0}}));
  EXPECT_EQ(window.Lines.size(), 2u);

  kv.SetVerboseMode(false);
  EXPECT_FALSE(context.IsLogging());
}

// Errors of queued work come from the dispatcher's thread; the main window shows them, so they
// must reach it on the main thread.
TEST_F(ControllerMessages, ErrorsFromOtherThreadsReachTheSinkOnTheMainThread) {
  TKVHighLevel& kv = Make();
  kv.CreateEngine();
  Take();
  std::vector<std::thread::id> threads;
  kv.OnMessage = [&](const std::string& text, int severity) {
    messages.emplace_back(text, severity);
    threads.push_back(std::this_thread::get_id());
  };
  std::thread worker([&] { kv.Engine()->ReportError("Message queue is full!"); });
  worker.join();
  // ReportError has returned by now, so the empty list shows that it posted the error instead of
  // calling the sink on the worker.
  EXPECT_TRUE(messages.empty());
  loop.ServePending();
  EXPECT_EQ(Take(), (TMessages{{"ERROR:\r\nMessage queue is full!", 2}}));
  EXPECT_EQ(threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(debugOutput.back(), "Velk's Korvane Pro: ERROR:\r\nMessage queue is full!");
  controller.reset();  // before `threads` goes
}

TEST_F(ControllerMessages, AnErrorPostedForAControllerThatIsGoneIsDropped) {
  Make();
  std::thread worker([&] { controller->ReportError("late"); });
  worker.join();
  controller.reset();
  // The post is still in the loop and is served, which gives 1, but it must not touch the freed
  // controller.
  EXPECT_EQ(loop.ServePending(), 1);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ControllerMessages, EachStateFirstRunsTheStepsBeforeIt) {
  TKVHighLevel& kv = Make();
  int settingsReads = 0;
  kv.OnLoadSettings = [&](const TSettingsStore&) { ++settingsReads; };
  EXPECT_EQ(kv.State(), TKVHighLevel::kCreated);
  EXPECT_EQ(kv.Engine(), nullptr);
  // EnsureState runs the steps before the named state and stops short of it: kSettingsLoaded makes
  // the engine and ends at kEngineReady, and kRunning reads the settings and ends at
  // kProjectLoaded. Start takes the last step without reading the settings again.
  kv.EnsureState(TKVHighLevel::kEngineReady);
  EXPECT_EQ(kv.State(), TKVHighLevel::kCreated);
  kv.EnsureState(TKVHighLevel::kSettingsLoaded);
  EXPECT_EQ(kv.State(), TKVHighLevel::kEngineReady);
  EXPECT_NE(kv.Engine(), nullptr);
  EXPECT_EQ(settingsReads, 0);
  kv.EnsureState(TKVHighLevel::kRunning);
  EXPECT_EQ(kv.State(), TKVHighLevel::kProjectLoaded);
  EXPECT_EQ(settingsReads, 1);
  kv.Start();
  EXPECT_EQ(kv.State(), TKVHighLevel::kRunning);
  EXPECT_EQ(settingsReads, 1);
}

TEST_F(ControllerMessages, ShutdownClosesThePortsAndFreesTheEngine) {
  TKVHighLevel& kv = Make();
  kv.Start();
  // Stays valid after Shutdown: the manager goes with the controller object, not with its engine.
  TMidiManager& ports = kv.Ports();
  ports.OpenPort(ports.FindEntry("Keys", true), true, true);
  ports.OpenPort(ports.FindEntry("Synth", false), false, true);
  kv.Shutdown();
  EXPECT_FALSE(ports.GetEntry(ports.FindEntry("Keys", true), true)->GetPort().IsOpen());
  EXPECT_FALSE(ports.GetEntry(ports.FindEntry("Synth", false), false)->GetPort().IsOpen());
  EXPECT_EQ(kv.Engine(), nullptr);
  // Nothing reaches a freed engine.
  EXPECT_FALSE(midi->InjectShort("Keys", 0x604090));
}

// A controller made while the program's MIDI manager exists uses it and leaves it.
TEST_F(ControllerMessages, AnExistingMidiManagerIsKept) {
  TMidiManager& ports =
      TMidiManager::CreateInstance(std::make_unique<TLoopbackMidiSystem>(), TMidiManagerSetup{});
  EXPECT_EQ(ports.VirtualOwner(), "");
  Make();
  EXPECT_EQ(&controller->Ports(), &ports);
  // Still null, since the factory that sets it did not run.
  EXPECT_EQ(midi, nullptr);
  EXPECT_EQ(ports.VirtualOwner(), "Velk's Korvane");
  controller.reset();
  ASSERT_TRUE(TMidiManager::HasInstance());
  // The controller leaves this manager alone, so the test must free it: SetUp of the next test
  // requires that none exists.
  TMidiManager::DestroyInstance();
}

}  // namespace
}  // namespace korvane
