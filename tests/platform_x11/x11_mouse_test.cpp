#include "platform/x11/x11_mouse.h"

#include <gtest/gtest.h>

#include <X11/extensions/Xrandr.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actions/mouse_action.h"
#include "base/text_helpers.h"
#include "engine/event_records.h"
#include "x11_test_display.h"
#include "xvfb_server.h"

namespace korvane {
namespace {

using test::TX11TestDisplay;
using test::TXvfbServer;

// Mouse actions run on the XTest mouse of a server of the test's own; the test's connection
// watches a window that covers the top left of the screen.
class X11Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(server = std::make_unique<TXvfbServer>());
    mouse = TX11Mouse::Open(server->Name().c_str());
    ASSERT_NE(mouse, nullptr) << "no XTest on " << server->Name();
    SetMouse(mouse.get());
    watcher = std::make_unique<TX11TestDisplay>(server->Name());
    // Relative moves without acceleration, so that distances are exact.
    XChangePointerControl(watcher->Get(), True, True, 1, 1, 0);
    window = watcher->CreateWindow("KorvaneMouseTest", "Mouse", false, 0, 0, 300, 300);
  }
  void TearDown() override { SetMouse(nullptr); }

  void Execute(const std::string& text) {
    TTransMouseAction action(false);
    action.LoadFromString(text);
    TTransExecRec record;
    ASSERT_TRUE(action.ExecuteOutgoing(record)) << text;
  }

  static std::string MoveTo(int x, int y) {
    return "Mse101" + HexField(x, 4, 4) + HexField(y, 4, 4);
  }

  bool PointerAt(int x, int y) {
    return watcher->PollUntil([&] {
      Window root = 0;
      Window child = 0;
      int rootX = -1;
      int rootY = -1;
      int winX = 0;
      int winY = 0;
      unsigned int buttons = 0;
      XQueryPointer(watcher->Get(), DefaultRootWindow(watcher->Get()), &root, &child, &rootX,
                    &rootY, &winX, &winY, &buttons);
      return rootX == x && rootY == y;
    });
  }

  // The next button event of the window as (type, button); type 0 after the time-out.
  std::pair<int, unsigned> NextButton() {
    auto event = watcher->NextEvent([&](const XEvent& e) {
      return (e.type == ButtonPress || e.type == ButtonRelease) && e.xbutton.window == window;
    });
    if (!event) return {0, 0};
    return {event->type, event->xbutton.button};
  }

  std::unique_ptr<TXvfbServer> server;
  std::unique_ptr<TX11Mouse> mouse;
  std::unique_ptr<TX11TestDisplay> watcher;
  Window window = 0;
};

TEST_F(X11Mouse, MovesToAPositionAndByADistance) {
  EXPECT_EQ(mouse->PrimaryScreenSize().Width, 1024);
  EXPECT_EQ(mouse->PrimaryScreenSize().Height, 768);
  Execute(MoveTo(100, 50));
  EXPECT_TRUE(PointerAt(100, 50));
  Execute("Mse100000AFFFB");
  EXPECT_TRUE(PointerAt(110, 45));
  Execute(MoveTo(1024, 768));
  EXPECT_TRUE(PointerAt(1023, 767)) << "the far edge stays on the screen";
  Execute(MoveTo(-5, 383));
  EXPECT_TRUE(PointerAt(0, 383));
}

// Two monitors side by side on the server's one screen, the right one primary: absolute
// moves address the right one.
TEST_F(X11Mouse, MovesAddressThePrimaryMonitorOfSeveral) {
  Display* display = watcher->Get();
  const Window root = DefaultRootWindow(display);
  auto addMonitor = [&](const char* name, int x, int width, bool primary) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
    monitor->name = watcher->Intern(name);
    monitor->primary = primary ? True : False;
    monitor->x = x;
    monitor->y = 0;
    monitor->width = width;
    monitor->height = 768;
    monitor->mwidth = width / 4;
    monitor->mheight = 192;
    XRRSetMonitor(display, root, monitor);
    XRRFreeMonitors(monitor);
  };
  addMonitor("LEFT", 0, 400, false);
  addMonitor("RIGHT", 400, 624, true);
  XSync(display, False);
  int count = 0;
  XRRFreeMonitors(XRRGetMonitors(display, root, False, &count));
  // Beside the monitor of the server's own output.
  ASSERT_EQ(count, 3) << "the server took no monitors";

  EXPECT_EQ(mouse->PrimaryScreenSize().Width, 624);
  EXPECT_EQ(mouse->PrimaryScreenSize().Height, 768);
  Execute(MoveTo(100, 50));
  EXPECT_TRUE(PointerAt(500, 50));
  Execute(MoveTo(624, 768));
  EXPECT_TRUE(PointerAt(1023, 767)) << "the far edge of the primary monitor";
}

TEST_F(X11Mouse, ButtonsReachTheWindowUnderThePointer) {
  Execute(MoveTo(100, 50));
  ASSERT_TRUE(PointerAt(100, 50));
  Execute("Mse10200");
  EXPECT_EQ(NextButton(), std::make_pair(ButtonPress, 1u));
  EXPECT_EQ(NextButton(), std::make_pair(ButtonRelease, 1u));
  Execute("Mse10302");
  Execute("Mse10402");
  EXPECT_EQ(NextButton(), std::make_pair(ButtonPress, 3u));
  EXPECT_EQ(NextButton(), std::make_pair(ButtonRelease, 3u));
  Execute("Mse10201");
  EXPECT_EQ(NextButton(), std::make_pair(ButtonPress, 2u));
  EXPECT_EQ(NextButton(), std::make_pair(ButtonRelease, 2u));
}

TEST_F(X11Mouse, TheWheelClicksOncePerNotchAndCarriesTheRest) {
  Execute(MoveTo(100, 50));
  ASSERT_TRUE(PointerAt(100, 50));
  Execute("Mse10500F0");  // 240: two notches forward
  Execute("Mse105FF88");  // -120: one notch backward
  Execute("Mse105003C");  // 60: nothing yet
  Execute("Mse10201");    // a middle click marks that nothing came before it
  Execute("Mse105003C");  // 60 more: one notch forward
  const std::vector<std::pair<int, unsigned>> expected = {
      {ButtonPress, 4}, {ButtonRelease, 4}, {ButtonPress, 4}, {ButtonRelease, 4},
      {ButtonPress, 5}, {ButtonRelease, 5}, {ButtonPress, 2}, {ButtonRelease, 2},
      {ButtonPress, 4}, {ButtonRelease, 4},
  };
  for (const auto& button : expected)
    EXPECT_EQ(NextButton(), button);
}

// The server going away must not end the program, which is what Xlib does by default.
TEST_F(X11Mouse, SurvivesTheLossOfTheDisplay) {
  watcher.reset();
  server.reset();
  TTransMouseAction action(false);
  action.LoadFromString("Mse10200");
  TTransExecRec record;
  for (int i = 0; i < 3; ++i)
    action.ExecuteOutgoing(record);
  EXPECT_EQ(mouse->PrimaryScreenSize().Width, 0);
  mouse->MoveToNormalized(100, 100);
}

}  // namespace
}  // namespace korvane
