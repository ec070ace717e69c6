#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.h"
#include "platform/x11/x11_connection.h"

namespace korvane {

// The top-level client windows of an X display on a connection of its own. The windows are
// those a window manager lists in _NET_CLIENT_LIST_STACKING, else the root window's children,
// topmost first. A window's class is the class part of WM_CLASS, its title _NET_WM_NAME, else
// WM_NAME. A registered message is an atom. A posted message is a ClientMessage of type
// KORVANE_MESSAGE, format 32, carrying the message, wParam and lParam in data.l[0..2], sent to
// the client that owns the window.
class TX11WindowSystem final : public TWindowSystem {
 public:
  // None when the display cannot be opened.
  static std::unique_ptr<TX11WindowSystem> Open(const char* displayName);

  std::vector<TWindowHandle> TopLevelWindows() override;
  bool IsWindow(TWindowHandle window) override;
  std::string ClassName(TWindowHandle window) override;
  std::string Title(TWindowHandle window) override;
  uint32_t RegisterMessage(std::string_view name) override;
  TPostResult PostMessage(TWindowHandle window, uint32_t message, int32_t wParam,
                          int32_t lParam) override;
  size_t ErrorText(int errorCode, char* buffer, size_t size) override;

 private:
  explicit TX11WindowSystem(std::unique_ptr<TX11Connection> connection);
  // Xlib's atom type.
  using TAtom = unsigned long;

  // The property's items when it has the type (0: any) and format.
  std::optional<std::vector<unsigned char>> Property(TWindowHandle window, TAtom property,
                                                     TAtom type, int format);

  std::unique_ptr<TX11Connection> connection_;
  TAtom clientListStacking_;
  TAtom netWmName_;
  TAtom utf8String_;
  TAtom messageType_;
};

}  // namespace korvane
