#pragma once

#include <cstdint>
#include <optional>

// Xlib's connection type, declared here so that users of this header do not get Xlib's macros.
typedef struct _XDisplay Display;

namespace korvane {

// The type of the ClientMessage that carries a posted window message.
inline constexpr const char* kPostedMessageType = "KORVANE_MESSAGE";

struct TPostedMessage {
  uint32_t Message = 0;
  int32_t WParam = 0;
  int32_t LParam = 0;
};

// Finds the window messages that other programs post to this one (TX11WindowSystem::PostMessage)
// among the events of its own display connection, as xcb hands them out.
class TX11PostedMessageReader {
 public:
  // Learns the message type's atom on `display`, which may be any connection to the server.
  explicit TX11PostedMessageReader(Display* display);

  // The message an event carries; none for any other event.
  std::optional<TPostedMessage> Read(const void* xcbEvent) const;

 private:
  uint32_t messageType_;
};

}  // namespace korvane
