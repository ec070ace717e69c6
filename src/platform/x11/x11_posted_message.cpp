/*
 * Picks one type of ClientMessage out of raw xcb events and unpacks its first three 32-bit items;
 * the constructor fetches the atom that Read compares with.
 */
#include "platform/x11/x11_posted_message.h"

#include <X11/Xlib.h>
#include <xcb/xproto.h>

namespace korvane {

namespace {

// The bit of an event's type that tells it was sent by a client.
constexpr uint8_t kSentEventBit = 0x80;

}  // namespace

TX11PostedMessageReader::TX11PostedMessageReader(Display* display)
    : messageType_(static_cast<uint32_t>(XInternAtom(display, kPostedMessageType, False))) {}

std::optional<TPostedMessage> TX11PostedMessageReader::Read(const void* xcbEvent) const {
  const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
  // An event from XSendEvent has the sent bit set: 33 | 0x80 = 161, which would not equal
  // XCB_CLIENT_MESSAGE (33) unmasked.
  if ((event->response_type & ~kSentEventBit) != XCB_CLIENT_MESSAGE) return std::nullopt;
  const auto* message = static_cast<const xcb_client_message_event_t*>(xcbEvent);
  if (message->type != messageType_ || message->format != 32) return std::nullopt;
  return TPostedMessage{message->data.data32[0], static_cast<int32_t>(message->data.data32[1]),
                        static_cast<int32_t>(message->data.data32[2])};
}

}  // namespace korvane
