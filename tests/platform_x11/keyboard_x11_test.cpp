// Before any X11 header, whose None macro breaks it.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/x11/keyboard_x11.h"

#include <memory>
#include <string>
#include <vector>

#include "actions/key_sequence.h"
#include "x11_test_display.h"

namespace korvane {
namespace {

using test::TX11TestDisplay;
using test::TXvfbServer;

// A key transition as a client window sees it: "press Control_L".
std::string Transition(const XEvent& event) {
  const KeySym keysym = XkbKeycodeToKeysym(event.xkey.display, event.xkey.keycode, 0, 0);
  const char* name = XKeysymToString(keysym);
  return std::string(event.type == KeyPress ? "press " : "release ") + (name ? name : "?");
}

class X11Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(server = std::make_unique<TXvfbServer>());
    display = std::make_unique<TX11TestDisplay>(server->Name());
    keyboard = TX11Keyboard::Open(server->Name().c_str());
    ASSERT_NE(keyboard, nullptr);
    SetKeyboard(keyboard.get());
  }
  void TearDown() override { SetKeyboard(nullptr); }

  // A window of the test's own that has the keyboard focus.
  Window FocusedWindow() {
    const Window window = display->CreateWindow("keys", "keys", false);
    XSelectInput(display->Get(), window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XSetInputFocus(display->Get(), window, RevertToParent, CurrentTime);
    XSync(display->Get(), False);
    return window;
  }

  // The key transitions that reach the window: the `expected` ones, and any others that the
  // server handles before a marker key that the test itself types once they have come.
  std::vector<std::string> Transitions(size_t expected) {
    auto isKey = [](const XEvent& e) { return e.type == KeyPress || e.type == KeyRelease; };
    std::vector<std::string> seen;
    while (seen.size() < expected) {
      std::optional<XEvent> event = display->NextEvent(isKey);
      if (!event) return seen;
      seen.push_back(Transition(*event));
    }
    const KeyCode marker = XKeysymToKeycode(display->Get(), XK_F12);
    XTestFakeKeyEvent(display->Get(), marker, True, CurrentTime);
    XTestFakeKeyEvent(display->Get(), marker, False, CurrentTime);
    XFlush(display->Get());
    for (;;) {
      std::optional<XEvent> event = display->NextEvent(isKey);
      if (!event) {
        ADD_FAILURE() << "the marker key did not come";
        return seen;
      }
      if (event->xkey.keycode == marker) {
        display->NextEvent([](const XEvent& e) { return e.type == KeyRelease; });
        return seen;
      }
      seen.push_back(Transition(*event));
    }
  }

  std::unique_ptr<TXvfbServer> server;
  std::unique_ptr<TX11TestDisplay> display;
  std::unique_ptr<TX11Keyboard> keyboard;
};

TEST_F(X11Keyboard, PlayTypesExactlyTheSequenceIntoTheFocusedWindow) {
  FocusedWindow();
  TKeySequence sequence;
  sequence.LoadFromString("KSQ10004011043243211");
  sequence.Play();
  EXPECT_EQ(Transitions(4), (std::vector<std::string>{"press Control_L", "press c", "release c",
                                                      "release Control_L"}));
}

TEST_F(X11Keyboard, PlayReleasesKeysTheSequenceLeavesPressed) {
  FocusedWindow();
  TKeySequence sequence;
  sequence.LoadFromString("KSQ10003010025225");
  sequence.Play();
  EXPECT_EQ(Transitions(4), (std::vector<std::string>{"press Shift_L", "press Left", "release Left",
                                                      "release Shift_L"}));
}

TEST_F(X11Keyboard, ScanCodesNameTheirKeysOnTheDisplay) {
  FocusedWindow();
  struct TCase {
    uint8_t virtualKey;
    uint8_t scan;
    uint32_t flags;
    const char* transition;
  };
  const TCase cases[] = {
      {0x11, 0x1D, TKeyboard::kExtendedKey, "press Control_R"},
      {0x0D, 0x1C, TKeyboard::kExtendedKey, "press KP_Enter"},
      {0x13, 0x45, 0, "press Pause"},
      {0x90, 0x45, TKeyboard::kExtendedKey, "press Num_Lock"},
      {0xFF, 0x56, 0, "press less"},
      {0x41, 0x00, 0, "press a"},  // no scan code: the virtual key's position
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.transition);
    keyboard->SendKey(test.virtualKey, test.scan, test.flags);
    keyboard->SendKey(test.virtualKey, test.scan, test.flags | TKeyboard::kKeyUp);
    const std::vector<std::string> seen = Transitions(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.front(), test.transition);
  }
}

// Whether the server repeats the key by itself while it is down.
bool ServerRepeats(Display* display, KeyCode keycode) {
  XKeyboardState state{};
  XGetKeyboardControl(display, &state);
  return (state.auto_repeats[keycode / 8] & (1 << (keycode % 8))) != 0;
}

// A key-down action with a repeat of its own presses a key that it holds down again and
// again. The server drops a press of a key that is down and repeats it at its own rate, so
// the application saw one press and the server's repetitions.
TEST_F(X11Keyboard, AHeldKeyRepeatsWithEveryPressSentAndNeverByTheServer) {
  const KeyCode b = XKeysymToKeycode(display->Get(), XK_b);
  for (const bool serverRepeat : {true, false}) {
    SCOPED_TRACE(serverRepeat ? "server repeat on" : "server repeat off");
    XKeyboardControl control;
    control.auto_repeat_mode = serverRepeat ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(display->Get(), KBAutoRepeatMode, &control);
    // As fast as the server repeats, so that a repetition of its own would show.
    ASSERT_TRUE(XkbSetAutoRepeatRate(display->Get(), XkbUseCoreKbd, 1, 1));
    XSync(display->Get(), False);
    FocusedWindow();

    constexpr int kPresses = 5;
    for (int i = 0; i < kPresses; ++i)
      keyboard->SendKey(0x42, 0x30, 0);
    // The keyboard's requests travel on a connection of its own.
    EXPECT_TRUE(display->PollUntil([&] { return !ServerRepeats(display->Get(), b); }))
        << "while held";
    keyboard->SendKey(0x42, 0x30, TKeyboard::kKeyUp);
    const std::vector<std::string> seen = Transitions(2 * kPresses);
    std::vector<std::string> expected;
    for (int i = 0; i < kPresses; ++i) {
      expected.emplace_back("press b");
      expected.emplace_back("release b");
    }
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(display->PollUntil([&] { return ServerRepeats(display->Get(), b); }))
        << "given back";
  }
}

TEST_F(X11Keyboard, AKeyLeftHeldIsLetGoWithItsRepeatWhenTheKeyboardCloses) {
  const KeyCode b = XKeysymToKeycode(display->Get(), XK_b);
  FocusedWindow();
  keyboard->SendKey(0x42, 0x30, 0);
  EXPECT_TRUE(display->PollUntil([&] { return !ServerRepeats(display->Get(), b); }));
  SetKeyboard(nullptr);
  keyboard.reset();
  EXPECT_EQ(Transitions(2), (std::vector<std::string>{"press b", "release b"}));
  EXPECT_TRUE(ServerRepeats(display->Get(), b));
}

TEST_F(X11Keyboard, CharactersAndNamesComeFromTheLayout) {
  EXPECT_EQ(keyboard->MapVirtualKey('A', TKeyboard::kVkToChar), uint32_t{'A'});
  EXPECT_EQ(keyboard->MapVirtualKey('7', TKeyboard::kVkToChar), uint32_t{'7'});
  EXPECT_EQ(keyboard->MapVirtualKey(0xBA, TKeyboard::kVkToChar), uint32_t{';'});
  EXPECT_EQ(keyboard->MapVirtualKey(0x0D, TKeyboard::kVkToChar), 0x0Du);
  EXPECT_EQ(keyboard->MapVirtualKey(0x70, TKeyboard::kVkToChar), 0u);
  EXPECT_EQ(keyboard->MapVirtualKey(0x25, TKeyboard::kVkToScan), 0x14Bu);
  EXPECT_EQ(keyboard->MapVirtualKey(0x36, TKeyboard::kScanToVk), 0x10u);
  EXPECT_EQ(keyboard->KeyNameText(0x1E0000, 59), "A");
  EXPECT_EQ(keyboard->KeyNameText(0x1C0000 | (1u << 24), 59), "KP_Enter");
  EXPECT_EQ(keyboard->KeyNameText(0x1C0000 | (1u << 24), 4), "KP_E");
  EXPECT_EQ(keyboard->KeyNameText(0x7F0000, 59), "");
}

TEST_F(X11Keyboard, RepeatSettingsAreTheNearestSteps) {
  ASSERT_TRUE(XkbSetAutoRepeatRate(display->Get(), XkbUseCoreKbd, 500, 30));
  XSync(display->Get(), False);
  std::optional<TKeyRepeatSettings> settings = keyboard->RepeatSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->Delay, 1u) << "500 ms";
  EXPECT_EQ(settings->Speed, 31u) << "33 c/s";
  ASSERT_TRUE(XkbSetAutoRepeatRate(display->Get(), XkbUseCoreKbd, 1000, 500));
  XSync(display->Get(), False);
  settings = keyboard->RepeatSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->Delay, 3u);
  EXPECT_EQ(settings->Speed, 0u);
}

}  // namespace
}  // namespace korvane
