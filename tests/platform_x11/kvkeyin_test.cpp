// Before any X11 header, whose None macro breaks it.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actions/action_registration.h"
#include "actions/hook_manager.h"
#include "actions/watch.h"
#include "base/main_thread.h"
#include "engine/preset_handler.h"
#include "engine/trans_engine.h"
#include "platform/library_loader.h"
#include "support/fake_midi_send_target.h"
#include "support/patience.h"
#include "support/temp_dir.h"
#include "x11_test_display.h"

namespace korvane {
namespace {

using test::TX11TestDisplay;
using test::TXvfbServer;
using TKeys = std::vector<std::pair<uint8_t, uint32_t>>;

constexpr const char* kLibrary = KORVANE_KVKEYIN_PATH;

// The real watch library on a server of the test's own, which the library finds through
// DISPLAY as the program's would.
class KVKeyIn : public ::testing::Test {
 protected:
  // The server comes first, then DISPLAY, so that a library started later by a test connects to
  // this server. setenv changes the whole process and replaces a DISPLAY that was already set, so
  // the test's own connection takes the server's name directly instead.
  void SetUp() override {
    ASSERT_NO_THROW(server = std::make_unique<TXvfbServer>());
    setenv("DISPLAY", server->Name().c_str(), 1);
    display = std::make_unique<TX11TestDisplay>(server->Name());
    // As on a desktop, the keys go to a focused application, whose key events make the
    // server send what it has recorded.
    const Window focused = display->CreateWindow("keys", "keys", false);
    XSelectInput(display->Get(), focused, KeyPressMask | KeyReleaseMask);
    XSetInputFocus(display->Get(), focused, RevertToParent, CurrentTime);
    // Waits until the server has handled the window, event mask and focus requests, so the focus
    // is in place before a test types or starts a watch.
    XSync(display->Get(), False);
  }

  // A watch over the library file that records what reaches the main thread.
  std::unique_ptr<TWatch> MakeWatch(const std::string& file, TKeys& keys) {
    // The callbacks hold references to the caller's key list and to the fixture, so a test
    // declares its list before the watch and thereby destroys it after. Setting ShowError collects
    // messages in boxes, where a test can compare them.
    auto watch = std::make_unique<TWatch>(*loader, loop);
    watch->LibraryName = file;
    watch->OnKey = [&keys](TWatch&, uint8_t virtualKey, uint32_t flags) {
      keys.emplace_back(virtualKey, flags);
    };
    watch->ShowError = [this](const std::string& text) { boxes.push_back(text); };
    return watch;
  }

  // The keysym only picks a key: XTest presses the keycode that carries it, and the server's
  // modifier state decides what the press means. XK_KP_Home is therefore the same keypad key with
  // and without Num Lock. The flush is needed because the tests then wait on the main thread's
  // loop, which would not send what Xlib still buffers for this connection.
  void Type(KeySym keysym, bool down) {
    XTestFakeKeyEvent(display->Get(), XKeysymToKeycode(display->Get(), keysym), down, CurrentTime);
    XFlush(display->Get());
  }

  // Serves the main thread until the condition holds; false after the time-out.
  bool ServeUntil(const std::function<bool()>& done) { return test::ServeUntil(loop, done); }

  std::unique_ptr<TXvfbServer> server;
  std::unique_ptr<TX11TestDisplay> display;
  TMainThreadLoop loop;
  // The watches are locals of the tests, so they are gone before the fixture destroys the loop and
  // the loader they were given.
  const std::unique_ptr<TLibraryLoader> loader = CreateSystemLibraryLoader();
  std::vector<std::string> boxes;
};

TEST_F(KVKeyIn, DeliversKeysAsKeyMessagesWouldCarryThem) {
  TKeys keys;
  std::unique_ptr<TWatch> watch = MakeWatch(kLibrary, keys);
  ASSERT_EQ(watch->Start(KVKEYIN_KEYBOARD), 1);
  EXPECT_GT(watch->Watching(KVKEYIN_KEYBOARD), 0);
  // The order matters, because modifiers carry over from one entry to the next: a goes down and up
  // while Alt is held, and the Num Lock stroke between the two KP_Home strokes changes what the
  // same key delivers.
  const std::pair<KeySym, bool> typed[] = {
      {XK_Control_R, true}, {XK_Control_R, false}, {XK_Alt_L, true},    {XK_a, true},
      {XK_a, false},        {XK_Alt_L, false},     {XK_Pause, true},    {XK_Pause, false},
      {XK_KP_Home, true},   {XK_KP_Home, false},   {XK_Num_Lock, true}, {XK_Num_Lock, false},
      {XK_KP_Home, true},   {XK_KP_Home, false},   {XK_KP_Enter, true}, {XK_KP_Enter, false},
  };
  for (const auto& [keysym, down] : typed)
    Type(keysym, down);
  ASSERT_TRUE(ServeUntil([&] { return keys.size() >= std::size(typed); })) << keys.size();
  // Each pair is a virtual key and the lParam of a Windows key message: repeat count in the low
  // word, scan code in bits 16 to 23, then bit 24 for extended, 29 for Alt held, 30 for previously
  // down and 31 for release. So 0xC11D0001 is a release (bits 31 and 30) of the extended key with
  // scan code 0x1D. The release of Alt itself comes without bit 29.
  const TKeys expected = {
      {0x11, 0x011D0001}, {0x11, 0xC11D0001},  // right Ctrl: extended
      {0x12, 0x20380001}, {0x41, 0x201E0001},  // Alt held: context bit
      {0x41, 0xE01E0001}, {0x12, 0xC0380001},  //
      {0x13, 0x00450001}, {0x13, 0xC0450001},  // Pause
      {0x24, 0x00470001}, {0x24, 0xC0470001},  // keypad 7 without Num Lock: Home
      {0x90, 0x01450001}, {0x90, 0xC1450001},  // Num Lock: extended
      {0x67, 0x00470001}, {0x67, 0xC0470001},  // keypad 7 with Num Lock
      {0x0D, 0x011C0001}, {0x0D, 0xC11C0001},  // keypad Return
  };
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(watch->Stop(KVKEYIN_KEYBOARD), 1);
}

TEST_F(KVKeyIn, AutoRepeatsComeAsKeyDownsOfAKeyThatWasDown) {
  // A delay of 100 ms and an interval of 20 ms make the server's repetitions come soon after the
  // press.
  ASSERT_TRUE(XkbSetAutoRepeatRate(display->Get(), XkbUseCoreKbd, 100, 20));
  TKeys keys;
  std::unique_ptr<TWatch> watch = MakeWatch(kLibrary, keys);
  ASSERT_EQ(watch->Start(KVKEYIN_KEYBOARD), 1);
  Type(XK_b, true);
  // Three events are the first press and at least two repetitions.
  ASSERT_TRUE(ServeUntil([&] { return keys.size() >= 3; }));
  Type(XK_b, false);
  // More repetitions may arrive before the release is handled, so this waits for the release
  // itself to be last and not for a fixed number of events.
  ASSERT_TRUE(ServeUntil([&] { return keys.back().second == 0xC0300001; }));
  EXPECT_EQ(keys.front(), (std::pair<uint8_t, uint32_t>{0x42, 0x00300001}));
  // Everything between the first press and the final release must be a key-down with bit 30 set:
  // 0x40300001 against 0x00300001 for the first press.
  for (size_t i = 1; i + 1 < keys.size(); ++i)
    EXPECT_EQ(keys[i], (std::pair<uint8_t, uint32_t>{0x42, 0x40300001})) << i;
}

TEST_F(KVKeyIn, ASecondInstanceTakesTheReceiverOver) {
  test::TTempDir folder;
  // dlopen recognises a file it has already loaded, so a second instance with static data of its
  // own needs a separate copy of the library.
  const std::string copy = folder.File("libkvkeyin.so");
  std::filesystem::copy_file(kLibrary, copy);
  TKeys firstKeys;
  TKeys secondKeys;
  std::unique_ptr<TWatch> first = MakeWatch(kLibrary, firstKeys);
  ASSERT_EQ(first->Start(KVKEYIN_KEYBOARD), 1);
  // The first instance found nobody holding the receiver, so the message checked below can only
  // come from the second.
  ASSERT_TRUE(boxes.empty());

  std::unique_ptr<TWatch> second = MakeWatch(copy, secondKeys);
  ASSERT_EQ(second->Start(KVKEYIN_KEYBOARD), 1);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Another instance already uses " + copy +
                                             ".\r\nOverriding it."}));
  EXPECT_FALSE(second->LoadFailed());

  for (KeySym keysym : {XK_a, XK_b}) {
    Type(keysym, true);
    Type(keysym, false);
  }
  // Two keys, each pressed and released, make four events. The first watch is checked only after
  // all of them have arrived, while the same loop served both watches.
  ASSERT_TRUE(ServeUntil([&] { return secondKeys.size() >= 4; }));
  EXPECT_EQ(secondKeys.front(), (std::pair<uint8_t, uint32_t>{0x41, 0x001E0001}));
  EXPECT_TRUE(firstKeys.empty()) << "the first instance lost its receiver";
  // The watch that took over goes first, then the one it displaced, both while the folder with the
  // copied library still exists.
  second.reset();
  first.reset();
}

TEST_F(KVKeyIn, AKeystrokeTriggerSendsMidi) {
  RegisterAllActions();
  test::TFakeMidiSendTarget midi;
  TTransEngine engine(loop);
  engine.Context().MidiOut = &midi;
  int keyEvents = 0;
  engine.SetOnEvent([&](TTransEngine&, const TTransEventRec& event) {
    if (event.Kind == kKindKeystroke) ++keyEvents;
  });
  TTransHookManager manager(loop, *loader);
  manager.Watch.LibraryName = kLibrary;
  // The manager is attached before any preset exists. The test never calls Start: activating the
  // preset below must start the watching, and deactivating it must stop it.
  manager.SetEngine(&engine);

  TPresetHandler& project = engine.Project();
  project.AddPreset("Keys");
  TTransList& preset = *project.Get(0);
  TEntryRef entry = TEntryRef::Make("KAM11000KSQ10001041", nullptr, "", "90 40 7F");
  entry->Name = "A sends a note";
  preset.Add(entry);
  preset.SetActive(true);
  ASSERT_GT(manager.Watch.Watching(KVKEYIN_KEYBOARD), 0) << "the project needs keystrokes";

  Type(XK_a, true);
  Type(XK_a, false);
  // Waits for the key-up as well as the key-down, so that a note wrongly sent for the release
  // could be counted below.
  ASSERT_TRUE(ServeUntil([&] { return keyEvents >= 2; }));
  ASSERT_EQ(midi.Sent.size(), 1u) << "the key-down trigger ignores the key-up";
  // The first MIDI byte is the lowest: 0x90 + (0x40 << 8) + (0x7F << 16) gives 0x7F4090.
  EXPECT_EQ(midi.Sent[0].Message, 0x7F4090u);

  preset.SetActive(false);
  EXPECT_EQ(manager.Watch.Watching(KVKEYIN_KEYBOARD), 0);
  manager.SetEngine(nullptr);
}

// Stands outside the fixture, which would start a server and set DISPLAY again. The library must
// still load, so the 0 from Start means that watching failed and not that the file was missing.
TEST(KVKeyInWithoutDisplay, WatchingDoesNotStartAndNobodyIsBlamed) {
  unsetenv("DISPLAY");
  TMainThreadLoop loop;
  std::vector<std::string> boxes;
  const std::unique_ptr<TLibraryLoader> loader = CreateSystemLibraryLoader();
  TWatch watch(*loader, loop);
  watch.LibraryName = kLibrary;
  watch.ShowError = [&](const std::string& text) { boxes.push_back(text); };
  EXPECT_EQ(watch.Start(KVKEYIN_KEYBOARD), 0);
  EXPECT_EQ(watch.Watching(KVKEYIN_KEYBOARD), 0);
  EXPECT_TRUE(watch.Loaded());
  EXPECT_TRUE(boxes.empty()) << "no other instance holds the receiver";
}

}  // namespace
}  // namespace korvane
