/*
 * Looks up windows and posts messages to them with Xlib calls on one connection. The public
 * methods hold the connection's lock for their whole run and return an empty or failed result once
 * the connection is broken. Calls that name a window run under a TX11ErrorTrap, since another
 * program may destroy that window at any moment. The constructor interns the atoms that the later
 * property reads and posts use.
 */
#include "platform/x11/x11_window_system.h"

#include "platform/x11/x11_posted_message.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace korvane {

namespace {

// Long enough for any title or window list.
constexpr long kMaxPropertyLongs = 1 << 20;

}  // namespace

std::unique_ptr<TWindowSystem> CreateSystemWindowSystem() {
  return TX11WindowSystem::Open(nullptr);
}

std::unique_ptr<TX11WindowSystem> TX11WindowSystem::Open(const char* displayName) {
  std::unique_ptr<TX11Connection> connection = TX11Connection::Open(displayName);
  if (!connection) return nullptr;
  return std::unique_ptr<TX11WindowSystem>(new TX11WindowSystem(std::move(connection)));
}

// False makes the server create a missing atom, so the names need not be in use yet. The message
// type comes from the same constant as in TX11PostedMessageReader, which is what makes sender and
// reader agree.
TX11WindowSystem::TX11WindowSystem(std::unique_ptr<TX11Connection> connection)
    : connection_(std::move(connection)) {
  Display* display = connection_->Get();
  clientListStacking_ = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False);
  netWmName_ = XInternAtom(display, "_NET_WM_NAME", False);
  utf8String_ = XInternAtom(display, "UTF8_STRING", False);
  messageType_ = XInternAtom(display, kPostedMessageType, False);
}

// The caller holds the connection's lock and an error trap, as TopLevelWindows and Title do; this
// method takes neither.
std::optional<std::vector<unsigned char>> TX11WindowSystem::Property(TWindowHandle window,
                                                                     TAtom property, TAtom type,
                                                                     int format) {
  Atom actualType = 0;
  int actualFormat = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(connection_->Get(), window, property, 0, kMaxPropertyLongs, False, type,
                         &actualType, &actualFormat, &count, &after, &data) != Success)
    return std::nullopt;
  std::optional<std::vector<unsigned char>> items;
  // When the type differs, Xlib still reports Success, with the actual type and no items. Without
  // this check that would pass for an empty property and Title would not go on to WM_NAME.
  if (data != nullptr && actualFormat == format &&
      (type == AnyPropertyType || actualType == type)) {
    // Xlib hands 32-bit items as longs.
    const size_t itemSize = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
    // Three window ids take 3 * 8 = 24 bytes where a long has 8 bytes, not the 12 bytes they have
    // in the protocol.
    items.emplace(data, data + count * itemSize);
  }
  // Xlib allocated the data, so it is freed even when its type or format did not fit.
  if (data != nullptr) XFree(data);
  return items;
}

std::vector<TWindowHandle> TX11WindowSystem::TopLevelWindows() {
  std::lock_guard guard(connection_->Lock());
  std::vector<TWindowHandle> windows;
  if (connection_->Broken()) return windows;
  Display* display = connection_->Get();
  const Window root = DefaultRootWindow(display);
  TX11ErrorTrap trap(display);
  // Both lists run bottom to top.
  if (auto list = Property(root, clientListStacking_, XA_WINDOW, 32)) {
    // The ids are still long-sized here, so the byte count is divided by sizeof(long). Walking
    // down from the end turns bottom to top into topmost first.
    const auto* ids = reinterpret_cast<const long*>(list->data());
    for (size_t i = list->size() / sizeof(long); i > 0; --i)
      windows.push_back(static_cast<TWindowHandle>(static_cast<unsigned long>(ids[i - 1])));
    // A list that is present but empty also ends here, with no windows; the root's children are
    // asked for only when the property cannot be read.
    return windows;
  }
  Window rootReturn = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
    for (unsigned int i = count; i > 0; --i)
      windows.push_back(children[i - 1]);
  }
  // Xlib leaves the pointer null when the root has no children.
  if (children != nullptr) XFree(children);
  return windows;
}

bool TX11WindowSystem::IsWindow(TWindowHandle window) {
  std::lock_guard guard(connection_->Lock());
  // 0 is X's None and names no window, so the server need not be asked.
  if (connection_->Broken() || window == 0) return false;
  TX11ErrorTrap trap(connection_->Get());
  XWindowAttributes attributes;
  const Status status = XGetWindowAttributes(connection_->Get(), window, &attributes);
  return trap.Sync() == 0 && status != 0;
}

std::string TX11WindowSystem::ClassName(TWindowHandle window) {
  std::lock_guard guard(connection_->Lock());
  std::string name;
  if (connection_->Broken()) return name;
  TX11ErrorTrap trap(connection_->Get());
  XClassHint hint{};
  if (XGetClassHint(connection_->Get(), window, &hint)) {
    // The class is copied before its string is freed. Xlib allocates the name and the class
    // separately, so each needs its own XFree.
    if (hint.res_class != nullptr) name = hint.res_class;
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
  }
  return name;
}

std::string TX11WindowSystem::Title(TWindowHandle window) {
  std::lock_guard guard(connection_->Lock());
  if (connection_->Broken()) return {};
  TX11ErrorTrap trap(connection_->Get());
  auto title = Property(window, netWmName_, utf8String_, 8);
  // WM_NAME may have one of several text types, so any is taken. Its bytes are returned
  // unconverted and need not be UTF-8.
  if (!title) title = Property(window, XA_WM_NAME, AnyPropertyType, 8);
  if (!title) return {};
  return std::string(title->begin(), title->end());
}

uint32_t TX11WindowSystem::RegisterMessage(std::string_view name) {
  std::lock_guard guard(connection_->Lock());
  if (connection_->Broken()) return 0;
  TX11ErrorTrap trap(connection_->Get());
  // The view need not end in a null character, so a string is made for Xlib. The same name gives
  // the same atom to all clients of the server.
  const Atom atom = XInternAtom(connection_->Get(), std::string(name).c_str(), False);
  return trap.Sync() == 0 ? static_cast<uint32_t>(atom) : 0;
}

TPostResult TX11WindowSystem::PostMessage(TWindowHandle window, uint32_t message, int32_t wParam,
                                          int32_t lParam) {
  std::lock_guard guard(connection_->Lock());
  if (connection_->Broken()) return {false, BadImplementation};
  Display* display = connection_->Get();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = messageType_;
  event.xclient.format = 32;
  // Only the low 32 bits travel: 0xFFFFFFFF becomes -1 in the long and is read back as 0xFFFFFFFF.
  event.xclient.data.l[0] = static_cast<int32_t>(message);
  event.xclient.data.l[1] = wParam;
  event.xclient.data.l[2] = lParam;
  TX11ErrorTrap trap(display);
  // With an empty event mask the server sends the event to the client that created the window,
  // whatever events that client selected.
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  const int error = trap.Sync();
  if (error != 0) return {false, error};
  // XSendEvent returns 0 when the event could not be put into protocol form. No server error
  // exists for that, so BadValue stands in.
  if (sent == 0) return {false, BadValue};
  return {true, 0};
}

size_t TX11WindowSystem::ErrorText(int errorCode, char* buffer, size_t size) {
  // Without room for even the terminator, the buffer must not be touched.
  if (size == 0) return 0;
  std::lock_guard guard(connection_->Lock());
  // Keeps strlen valid when the connection is broken and no text is written.
  buffer[0] = '\0';
  if (!connection_->Broken())
    XGetErrorText(connection_->Get(), errorCode, buffer, static_cast<int>(size));
  return std::strlen(buffer);
}

}  // namespace korvane
