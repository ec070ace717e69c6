/*
 * Checks that a window message posted through one X connection can be read back by a client that
 * receives its events through xcb. The fixture opens three connections to one server: the window
 * system that posts, an Xlib display that sends foreign messages and supplies the reader, and the
 * xcb client that owns the window. Tests send first and then call ReadNext once for each
 * ClientMessage, in the order of arrival.
 */
#include "platform/x11/x11_posted_message.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "platform/x11/x11_window_system.h"
#include "x11_test_display.h"
#include "xvfb_server.h"

namespace korvane {
namespace {

using test::kPatienceMs;
using test::TX11TestDisplay;
using test::TXvfbServer;

// A window of a client that reads its events through xcb, as a Qt program does; messages are
// posted to it by another connection's window system, as another program would.
class X11PostedMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(server = std::make_unique<TXvfbServer>());
    windows = TX11WindowSystem::Open(server->Name().c_str());
    ASSERT_NE(windows, nullptr);
    other = std::make_unique<TX11TestDisplay>(server->Name());
    connection = xcb_connect(server->Name().c_str(), nullptr);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for.
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // A round trip, so the server has made the window before another connection posts to it.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    reader.emplace(other->Get());
  }
  void TearDown() override {
    // The pointer is still null when SetUp stopped before connecting.
    if (connection != nullptr) xcb_disconnect(connection);
  }

  // What the reader makes of the next ClientMessage the window receives.
  std::optional<TPostedMessage> ReadNext() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (std::chrono::steady_clock::now() < deadline) {
      // xcb allocates each event with malloc and leaves it to the caller to free.
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
          xcb_poll_for_event(connection), &std::free);
      if (!event) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      // The server sets the top bit of the type on events made by SendEvent, so a ClientMessage
      // (33) arrives as 161. Without the mask it would not be recognised.
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) return reader->Read(event.get());
      // Events of other kinds are skipped, but the reader must find no message in them either.
      EXPECT_FALSE(reader->Read(event.get()).has_value());
    }
    ADD_FAILURE() << "no ClientMessage arrived";
    return std::nullopt;
  }

  // A ClientMessage that is not a posted window message.
  void SendForeign(const char* type, int format) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = other->Intern(type);
    event.xclient.format = format;
    event.xclient.data.l[0] = 0x69A;
    // With an empty event mask the server delivers to the client that created the window, which is
    // the xcb connection, although that selected no events.
    XSendEvent(other->Get(), window, False, NoEventMask, &event);
    // The round trip makes the server handle this message before a test posts the next one from
    // another connection, since order is kept only within one connection.
    XSync(other->Get(), False);
  }

  std::unique_ptr<TXvfbServer> server;
  std::unique_ptr<TX11WindowSystem> windows;
  std::unique_ptr<TX11TestDisplay> other;
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  std::optional<TX11PostedMessageReader> reader;
};

TEST_F(X11PostedMessages, APostedMessageIsReadWithItsNumbers) {
  // The negative number shows that the sign survives the trip through the message's data.
  ASSERT_TRUE(windows->PostMessage(window, 0x69A, 0x69A, -7).Posted);
  const std::optional<TPostedMessage> message = ReadNext();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->Message, 0x69Au);
  EXPECT_EQ(message->WParam, 0x69A);
  EXPECT_EQ(message->LParam, -7);
}

TEST_F(X11PostedMessages, OtherClientMessagesAreNotRead) {
  SendForeign("WM_PROTOCOLS", 32);
  // Has the right type but the wrong format, so the type alone must not be enough for the reader.
  SendForeign(kPostedMessageType, 8);
  ASSERT_TRUE(windows->PostMessage(window, 1, 2, 3).Posted);
  EXPECT_FALSE(ReadNext().has_value()) << "another type";
  EXPECT_FALSE(ReadNext().has_value()) << "bytes, not numbers";
  const std::optional<TPostedMessage> message = ReadNext();
  ASSERT_TRUE(message.has_value()) << "the posted message after them";
  EXPECT_EQ(message->Message, 1u);
}

}  // namespace
}  // namespace korvane
