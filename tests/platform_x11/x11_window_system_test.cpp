/*
 * Tests the X11 window system against a private X server: finding windows by class and title,
 * posting messages to them, and outliving windows or a server that vanish. Two connections meet at
 * that server. The code under test searches and posts through `windows`, while `owner` makes the
 * target windows and receives the client messages, so a checked message has really crossed the
 * server. SetUp installs `windows` with SetWindowSystem, and TearDown takes it out again before
 * the fixture's members are destroyed.
 */
#include "platform/x11/x11_window_system.h"

#include <X11/Xatom.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/message_action.h"
#include "actions/target_window.h"
#include "base/text_helpers.h"
#include "engine/event_records.h"
#include "engine/translate_params.h"
#include "support/test_log_outputs.h"
#include "x11_test_display.h"
#include "xvfb_server.h"

namespace korvane {
namespace {

using test::TX11TestDisplay;
using test::TXvfbServer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Window messages go through the window system of a server of the test's own to windows that
// the test's connection made, bottom to top: "Alpha Window" (class KorvaneProbe, title as
// WM_NAME) and "beta window - Editor" (class KorvaneProbeTwo, title as _NET_WM_NAME).
class X11WindowMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(server = std::make_unique<TXvfbServer>());
    windows = TX11WindowSystem::Open(server->Name().c_str());
    ASSERT_NE(windows, nullptr);
    SetWindowSystem(windows.get());
    owner = std::make_unique<TX11TestDisplay>(server->Name());
    // The order of creation matters: each window is raised when mapped, so beta ends up above
    // alpha, and searches that match both windows are expected to find beta.
    alpha = owner->CreateWindow("KorvaneProbe", "Alpha Window", false);
    beta = owner->CreateWindow("KorvaneProbeTwo", "beta window - Editor", true);
    context.SetLogOutput(&log);
    record.Context = &context;
    record.Locals = &locals;
  }
  void TearDown() override { SetWindowSystem(nullptr); }

  // The window that a target of this mode, title and class finds, 0 when none.
  Window Find(uint8_t mode, const std::string& title, const std::string& windowClass) {
    TTargetWindow target;
    target.SetMatchMode(mode);
    target.SetTitle(title);
    target.SetWindowClass(windowClass);
    return target.Find() ? static_cast<Window>(target.Handle) : 0;
  }

  // The text form of a target, which the message tests append after the "T" of an action's text:
  // mode first, then title, then class.
  std::string Target(uint8_t mode, const std::string& title, const std::string& windowClass) {
    return "TWnd" + HexField(mode, 2, 2) + WriteCounted(title) + WriteCounted(windowClass);
  }

  // The next ClientMessage that the test's windows receive.
  std::optional<XClientMessageEvent> NextMessage() {
    // The windows also select button and structure events, so events of other types are discarded
    // on the way.
    auto event = owner->NextEvent([](const XEvent& e) { return e.type == ClientMessage; });
    if (!event) return std::nullopt;
    return event->xclient;
  }

  // Members are destroyed in reverse order, so both connections are closed before the server is
  // stopped.
  std::unique_ptr<TXvfbServer> server;
  std::unique_ptr<TX11WindowSystem> windows;
  std::unique_ptr<TX11TestDisplay> owner;
  Window alpha = 0;
  Window beta = 0;
  test::TRecordingLog log;
  TGlobalTranslateParams context;
  test::TLogMainThread logThread{context};
  TLocals locals{};
  TTransExecRec record;
};

TEST_F(X11WindowMessages, SeesClassesAndTitles) {
  // Topmost first, the reverse of the order in which the windows were mapped.
  EXPECT_THAT(windows->TopLevelWindows(), ElementsAre(beta, alpha));
  EXPECT_EQ(windows->ClassName(alpha), "KorvaneProbe");
  EXPECT_EQ(windows->Title(alpha), "Alpha Window");
  EXPECT_EQ(windows->Title(beta), "beta window - Editor");
  EXPECT_TRUE(windows->IsWindow(alpha));
  // The server hands out atoms, so both connections must get the same number for one name.
  EXPECT_EQ(windows->RegisterMessage("KorvaneTestMessage"), owner->Intern("KorvaneTestMessage"));
}

TEST_F(X11WindowMessages, APostedMessageArrivesWithItsNumbers) {
  // The "Lpp" in the action text reads this local, so the third number must arrive as -2, with its
  // sign kept.
  locals[1] = -2;
  // Five ways to reach alpha: whole class, whole title, part of the title with a class, start of
  // the title, end of the title. The capital in "Window" keeps the third from matching beta, whose
  // title has "window" and whose class also begins with KorvaneProbe.
  const std::string targets[] = {Target(0, "", "KorvaneProbe"), Target(2, "Alpha Window", ""),
                                 Target(3, "Window", "KorvaneProbe"), Target(4, "Alpha", ""),
                                 Target(5, "Window", "")};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    TTransMessageAction action(false);
    ASSERT_GT(action.LoadFromString("SMsg|D273|W57601|Lpp|T" + target), 0u);
    ASSERT_TRUE(action.ExecuteOutgoing(record));
    std::optional<XClientMessageEvent> message = NextMessage();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->window, alpha);
    EXPECT_EQ(message->message_type, owner->Intern("KORVANE_MESSAGE"));
    EXPECT_EQ(message->format, 32);
    EXPECT_EQ(message->data.l[0], 273);
    EXPECT_EQ(message->data.l[1], 57601);
    EXPECT_EQ(message->data.l[2], -2);
  }
  logThread.Deliver();
  // The last line belongs to the fifth send. It shows the window id as a signed 32-bit number,
  // followed by the same three numbers that arrived in the event.
  EXPECT_EQ(log.Lines.back(),
            "OUT 0.0: Sent Windows message : HWND=" + std::to_string(static_cast<int32_t>(alpha)) +
                ", message=273, wParam=57601, lParam=-2");
}

TEST_F(X11WindowMessages, ARegisteredMessageCarriesItsAtom) {
  TTransMessageAction action(false);
  // The message is given by name here instead of by number: 000D is the length in hexadecimal, 13
  // for "KorvaneRemote".
  ASSERT_GT(action.LoadFromString("SMsg|R000DKorvaneRemote|W-1|L7|T" +
                                  Target(2, "beta window - Editor", "KorvaneProbeTwo")),
            0u);
  ASSERT_TRUE(action.ExecuteOutgoing(record));
  std::optional<XClientMessageEvent> message = NextMessage();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->window, beta);
  // The atom's number depends on the server, so it is compared with what the other connection gets
  // for the name, not with a constant.
  EXPECT_EQ(static_cast<Atom>(message->data.l[0]), owner->Intern("KorvaneRemote"));
  EXPECT_EQ(message->data.l[1], -1);
  EXPECT_EQ(message->data.l[2], 7);
}

TEST_F(X11WindowMessages, PartsOfTitlesMatchWithCaseAndClassPrefix) {
  EXPECT_EQ(Find(3, "Window", "KorvaneProbe"), alpha);
  EXPECT_EQ(Find(3, "window", "KorvaneProbe"), beta);
  // The class is compared with case too: beta's title has "window", but neither class begins with
  // "korvaneprobe".
  EXPECT_EQ(Find(3, "window", "korvaneprobe"), 0u);
  EXPECT_EQ(Find(3, "Editor", "KorvaneProbe"), beta) << "a class that begins with the class";
  // The prefix rule works one way only: a wanted class longer than the window's own class does not
  // match.
  EXPECT_EQ(Find(3, "Editor", "KorvaneProbeTwoMore"), 0u);
  EXPECT_EQ(Find(4, "Alpha", ""), alpha);
  EXPECT_EQ(Find(4, "alpha", ""), 0u);
  EXPECT_EQ(Find(4, "beta", "KorvaneProbe"), beta);
  EXPECT_EQ(Find(5, "Editor", ""), beta);
  EXPECT_EQ(Find(5, "editor", ""), 0u);
  // Alpha's whole title is only the beginning of this text, so it cannot end with it.
  EXPECT_EQ(Find(5, "Alpha Window and more", ""), 0u);
}

TEST_F(X11WindowMessages, WholeClassAndTitleIgnoreCase) {
  // Beta lies on top and its class begins with the same letters, so finding alpha shows that mode
  // 0 compares the whole class.
  EXPECT_EQ(Find(0, "", "korvaneprobe"), alpha);
  EXPECT_EQ(Find(0, "", "KorvaneProbeTwo"), beta);
  EXPECT_EQ(Find(0, "", "Korvane"), 0u);
  EXPECT_EQ(Find(2, "ALPHA WINDOW", ""), alpha);
  EXPECT_EQ(Find(2, "Alpha", ""), 0u);
}

// With a window manager the windows come from its stacking list, topmost last in it.
TEST_F(X11WindowMessages, TheWindowManagersStackingOrderDecides) {
  // The empty title fits both windows and both classes have the prefix, so stacking alone decides.
  // Without the property, beta is on top.
  EXPECT_EQ(Find(3, "", "KorvaneProbe"), beta);
  // The windows are not restacked; only the property names alpha as topmost, so a changed result
  // must come from it.
  const Window bottomToTop[] = {beta, alpha};
  XChangeProperty(owner->Get(), DefaultRootWindow(owner->Get()),
                  owner->Intern("_NET_CLIENT_LIST_STACKING"), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(bottomToTop), 2);
  // Requests of two connections have no fixed order between them. XSync returns once the server
  // has handled the change, so `windows` is sure to see it.
  XSync(owner->Get(), False);
  EXPECT_THAT(windows->TopLevelWindows(), ElementsAre(alpha, beta));
  EXPECT_EQ(Find(3, "", "KorvaneProbe"), alpha);
}

TEST_F(X11WindowMessages, AGoneWindowIsSearchedAgainAndReported) {
  TTargetWindow target;
  target.SetWindowClass("KorvaneProbeTwo");
  ASSERT_TRUE(target.Find());
  XDestroyWindow(owner->Get(), beta);
  // Makes sure that the window is gone before the other connection asks about it.
  XSync(owner->Get(), False);
  EXPECT_FALSE(windows->IsWindow(beta));
  EXPECT_FALSE(target.Find());
  EXPECT_TRUE(target.SearchAgain);

  const TPostResult result = windows->PostMessage(beta, 1, 2, 3);
  EXPECT_FALSE(result.Posted);
  // The X error comes back as a result code; Xlib's default error handler would have ended the
  // program.
  EXPECT_EQ(result.ErrorCode, BadWindow);
  char text[400];
  ASSERT_GT(windows->ErrorText(result.ErrorCode, text, sizeof text), 0u);
  EXPECT_THAT(text, HasSubstr("BadWindow"));
  EXPECT_EQ(windows->ClassName(beta), "");
  EXPECT_EQ(windows->Title(beta), "");
}

// The server going away must not end the program, which is what Xlib does by default.
TEST_F(X11WindowMessages, SurvivesTheLossOfTheDisplay) {
  // The test's own connection is closed while the server still runs, since closing it afterwards
  // would run into Xlib's fatal I/O error.
  owner.reset();
  server.reset();
  EXPECT_THAT(windows->TopLevelWindows(), ElementsAre());
  EXPECT_FALSE(windows->IsWindow(alpha));
  EXPECT_FALSE(windows->PostMessage(alpha, 1, 2, 3).Posted);
  // 0 is None, which no real atom has.
  EXPECT_EQ(windows->RegisterMessage("Late"), 0u);
  TTransMessageAction action(false);
  action.LoadFromString("SMsg|D1|W2|L3|T" + Target(0, "", "KorvaneProbe"));
  EXPECT_FALSE(action.ExecuteOutgoing(record));
}

}  // namespace
}  // namespace korvane
