/*
 * Tests when keystrokes are watched and how they reach the engine, with a fake library that
 * records the calls made to it. A project's changes make the manager decide whether an active
 * preset needs keystrokes; it then loads the library, becomes its receiver and starts watching, or
 * undoes this in reverse. Keys sent by the library are queued in the main thread's loop and arrive
 * when a test serves it. Most tests compare the recorded calls, the log lines and the error boxes.
 */
#include "actions/hook_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "actions/action_registration.h"
#include "base/main_thread.h"
#include "engine/preset_handler.h"
#include "engine/trans_engine.h"
#include "engine/translate_params.h"
#include "platform/fake/fake_watch_library.h"
#include "platform/fake/recording_keyboard.h"
#include "support/patience.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

using TCalls = std::vector<std::string>;

// An incoming action for the key A, virtual key 0x41. The MID1 text used beside it needs no
// keystrokes.
constexpr const char* kKeyTrigger = "KAM10000KSQ10001041";

class KeystrokeInput : public ::testing::Test {
 protected:
  KeystrokeInput() : project(context, {}), log(context) {
    RegisterAllActions();
    manager.Context = &context;
    // The manager follows the project from the start, so presets added later in a test notify it
    // while they are still being built.
    manager.FollowProject(&project);
    manager.Watch.ShowError = [this](const std::string& text) { boxes.push_back(text); };
    context.SetLogOutput(&lines);
  }

  // A preset holding one entry with this incoming action; the project's notifications reach
  // the manager meanwhile, as they do while a project loads.
  TTransList& AddPreset(const std::string& name, std::string_view incoming, bool active) {
    project.AddPreset(name);
    TTransList& preset = *project.Get(project.FindPreset(name));
    TEntryRef entry = TEntryRef::Make(incoming, nullptr, "", "None");
    entry->Name = "e";
    preset.Add(entry);
    preset.Active = active;
    return preset;
  }

  // The calls made after the last Mark, so that a test can check one step without repeating those
  // before it.
  TCalls CallsSinceMark() const {
    TCalls calls = library.Calls();
    return TCalls(calls.begin() + static_cast<std::ptrdiff_t>(mark_), calls.end());
  }
  void Mark() { mark_ = library.Calls().size(); }

  std::vector<std::string> LogLines() {
    // Lines wait for the main thread, so they are delivered before the list is read.
    log.Deliver();
    return lines.Lines;
  }

  TFakeWatchLibrary library;
  TMainThreadLoop loop;
  TGlobalTranslateParams context;
  TPresetHandler project;
  test::TLogMainThread log;
  test::TRecordingLog lines;
  // Declared after the library and the loop, the manager is destroyed before them and can still
  // unload the library.
  TTransHookManager manager{loop, library};
  std::vector<std::string> boxes;

 private:
  size_t mark_ = 0;
};

TEST_F(KeystrokeInput, WatchesWhileAnActivePresetHasAKeystrokeTrigger) {
  // The trigger's preset starts inactive, so the first check ends without watching; activating the
  // preset then adds just the start.
  TTransList& keys = AddPreset("Keys", kKeyTrigger, false);
  AddPreset("Notes", "MID1904000", true);
  manager.ProjectChanged(project);
  EXPECT_EQ(library.Calls(), (TCalls{"load", "SetReceiver"}))
      << "asking whether it watches loads the library";
  EXPECT_FALSE(library.Watching());

  Mark();
  keys.SetActive(true);
  EXPECT_EQ(CallsSinceMark(), (TCalls{"StartWatching 1"}));
  EXPECT_TRUE(library.Watching());

  Mark();
  keys.Get(0)->Active = false;
  keys.Changed();
  EXPECT_EQ(CallsSinceMark(), TCalls{}) << "an entry switched off still needs keystrokes";

  Mark();
  // No active preset needs keystrokes any more: watching stops, the receiver is taken back and the
  // library is unloaded.
  keys.SetActive(false);
  EXPECT_EQ(CallsSinceMark(), (TCalls{"StopWatching 1", "SetReceiver none", "StopAll", "unload"}));
  EXPECT_FALSE(library.Loaded());

  Mark();
  // A change in the preset without key triggers asks again whether the library watches, which
  // loads it anew but starts nothing.
  project.Get(1)->Changed();
  EXPECT_EQ(CallsSinceMark(), (TCalls{"load", "SetReceiver"}));
  EXPECT_TRUE(LogLines().empty() || LogLines().back().find("keystroke") == std::string::npos);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(KeystrokeInput, WithoutTheLibraryProjectsWorkAndTheLogSaysSo) {
  library.Missing = true;
  AddPreset("Keys", kKeyTrigger, true);
  manager.ProjectChanged(project);
  // A second change logs the failure a second time, since the preset still needs keys. No box
  // appears, and a load that finds no library leaves no call in the record.
  project.Get(0)->Changed();
  EXPECT_TRUE(manager.Watch.LoadFailed());
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"Could not load libkvkeyin.so: key input is disabled.",
                                      "Could not load libkvkeyin.so: key input is disabled."}));
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(library.Calls().empty());
}

TEST_F(KeystrokeInput, ALibraryWithoutAnEntryPointIsNotUsed) {
  // By the time the gap is noticed the library is loaded and the receiver set, so both are undone
  // before the load counts as failed.
  library.MissingEntryPoints = {"StillWatching"};
  AddPreset("Keys", kKeyTrigger, true);
  manager.ProjectChanged(project);
  EXPECT_EQ(library.Calls(),
            (TCalls{"load", "SetReceiver", "SetReceiver none", "StopAll", "unload"}));
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"Could not load libkvkeyin.so: key input is disabled."}));
  manager.ProjectChanged(project);
  EXPECT_EQ(library.Calls().size(), 5u) << "a failed load is not tried again";
}

TEST_F(KeystrokeInput, WatchingThatDoesNotStartIsLogged) {
  library.StartFails = true;
  AddPreset("Keys", kKeyTrigger, true);
  manager.ProjectChanged(project);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Cannot activate keystroke input."}));
}

TEST_F(KeystrokeInput, NothingIsLoggedWhileLoggingIsOff) {
  library.Missing = true;
  context.SetLogOutput(nullptr);
  AddPreset("Keys", kKeyTrigger, true);
  manager.ProjectChanged(project);
  EXPECT_TRUE(lines.Lines.empty());
}

TEST_F(KeystrokeInput, ASecondInstanceTakesTheReceiverOver) {
  // The fake reports a receiver from elsewhere at the first attempt. The user is told, the old
  // receiver is removed and the second attempt succeeds.
  library.OtherReceiver = true;
  AddPreset("Notes", "MID1904000", true);
  manager.ProjectChanged(project);
  EXPECT_EQ(
      boxes,
      (std::vector<std::string>{"Another instance already uses libkvkeyin.so.\r\nOverriding it."}));
  EXPECT_EQ(library.Calls(), (TCalls{"load", "SetReceiver", "SetReceiver none", "SetReceiver"}));
  EXPECT_NE(library.Receiver(), nullptr);
  EXPECT_FALSE(manager.Watch.LoadFailed());
}

TEST_F(KeystrokeInput, AReceiverThatCannotBeTakenOverDisablesWatching) {
  library.OtherReceiver = true;
  // Here removing the old receiver does not help. A second box follows, the library is unloaded,
  // and the log reports it just like a library that is missing.
  library.OtherHoldsOn = true;
  AddPreset("Keys", kKeyTrigger, true);
  manager.ProjectChanged(project);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Another instance already uses libkvkeyin.so.\r\nOverriding it.",
                       "Unable to override.\r\nSystem watching is disabled."}));
  EXPECT_TRUE(manager.Watch.LoadFailed());
  EXPECT_FALSE(library.Loaded());
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"Could not load libkvkeyin.so: key input is disabled."}));
}

TEST_F(KeystrokeInput, WatchingIsStoppedAtTheEndOnlyWhileThisInstanceReceives) {
  {
    TTransHookManager other(loop, library);
    other.Watch.Start(KVKEYIN_KEYBOARD);
    Mark();
  }
  // The inner manager was destroyed at the closing brace. It was still the receiver, so it ended
  // the watching before unloading.
  EXPECT_EQ(CallsSinceMark(), (TCalls{"SetReceiver none", "StopAll", "unload"}));
  {
    TTransHookManager other(loop, library);
    other.Watch.Start(KVKEYIN_KEYBOARD);
    // Now someone else receives. Stopping would end their watching too, so the destructor does no
    // more than unload.
    library.TakeOver();
    Mark();
  }
  EXPECT_EQ(CallsSinceMark(), (TCalls{"unload"}));
}

TEST_F(KeystrokeInput, KeysReachTheHandlerInOrderOnTheMainThread) {
  std::vector<TKeyStrokeInfo> keys;
  std::vector<std::thread::id> threads;
  manager.OnKeyStroke = [&](TTransHookManager&, const TKeyStrokeInfo& key) {
    keys.push_back(key);
    threads.push_back(std::this_thread::get_id());
  };
  manager.Watch.Start(KVKEYIN_KEYBOARD);
  // The keys come from another thread, and join makes sure both are queued before the check that
  // none has arrived. In 0xC01E0001 the top two bits are set: the key was down before and is now
  // released.
  std::thread libraryThread([&] {
    library.SendKey(0x41, 0x001E0001);
    library.SendKey(0x41, 0xC01E0001);
  });
  libraryThread.join();
  EXPECT_TRUE(keys.empty()) << "nothing arrives before the main thread serves";
  test::ServeUntil(loop, [&] { return keys.size() >= 2; });
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].VirtualKey, 0x41);
  EXPECT_FALSE(keys[0].Released);
  EXPECT_TRUE(keys[1].Released);
  EXPECT_TRUE(keys[1].WasDown);
  EXPECT_EQ(threads[0], std::this_thread::get_id());
}

TEST_F(KeystrokeInput, KeysPostedBeforeAnUnloadAreDropped) {
  int delivered = 0;
  manager.OnKeyStroke = [&](TTransHookManager&, const TKeyStrokeInfo&) { ++delivered; };
  manager.Watch.Start(KVKEYIN_KEYBOARD);
  library.SendKey(0x41, 0x001E0001);
  // Stopping the one thing being watched unloads the library. The key is still in the queue when
  // the loop is served, and must not reach the handler.
  manager.Watch.Stop(KVKEYIN_KEYBOARD);
  loop.ServePending();
  EXPECT_EQ(delivered, 0);
}

TEST(KeystrokeEngine, AKeyTriggerRunsItsKeystrokeAtOnceOnTheMainThread) {
  RegisterAllActions();
  TFakeWatchLibrary library;
  TRecordingKeyboard keyboard;
  SetKeyboard(&keyboard);
  TMainThreadLoop loop;
  TTransHookManager manager(loop, library);
  {
    // The engine lives in an inner scope so that it ends before the loop and the manager it was
    // given to.
    TTransEngine engine(loop);
    manager.SetEngine(&engine);
    uint16_t activity = 0;
    engine.SetActivityHandler([&](void*, uint16_t flags) { activity |= flags; });
    TPresetHandler& project = engine.Project();
    project.AddPreset("Keys");
    TTransList& preset = *project.Get(0);
    TEntryRef entry = TEntryRef::Make("KAM11000KSQ10001041", nullptr, "", "KSQ10001042");
    entry->Name = "e";
    preset.Add(entry);
    preset.SetActive(true);
    manager.ProjectChanged(project);
    ASSERT_TRUE(library.Watching());

    // Clears what the setup may have reported, so the flags below come from the keys alone.
    activity = 0;
    library.SendKey(0x41, 0x001E0001);
    library.SendKey(0x41, 0x401E0001);  // auto-repeat: a key-down trigger ignores it
    loop.ServePending();
    // One press of A gives one press and release of B, 0x42. The auto-repeat adds nothing because
    // the trigger is a key-down one.
    EXPECT_EQ(keyboard.Calls(), (std::vector<std::string>{"down 42 30", "up 42 30"}));
    EXPECT_EQ(activity, 128 | 1 | 256) << "key in, matched, key out";
    // The manager outlives the engine and must not keep a pointer to it.
    manager.SetEngine(nullptr);
  }
  SetKeyboard(nullptr);
}

}  // namespace
}  // namespace korvane
