/*
 * Creates the desktop services and installs them through setters that take raw pointers, while
 * this object keeps ownership.
 */
#include "app/desktop_services.h"

#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/shell.h"
#include "platform/window_system.h"

namespace korvane {

TDesktopServices::TDesktopServices(const std::function<void(const std::string& line)>& log)
    : keyboard_(CreateSystemKeyboard()),
      mouse_(CreateSystemMouse()),
      windows_(CreateSystemWindowSystem()),
      shell_(CreateSystemShell()) {
  if (!keyboard_ || !mouse_ || !windows_) {
    log("No X display: keystroke, mouse and window message actions do nothing.");
  }
  SetKeyboard(keyboard_.get());
  SetMouse(mouse_.get());
  SetWindowSystem(windows_.get());
  SetShell(shell_.get());
}

TDesktopServices::~TDesktopServices() {
  // The destructor body runs before the members are destroyed, so the installed pointers are
  // cleared while their objects still exist.
  SetShell(nullptr);
  SetWindowSystem(nullptr);
  SetMouse(nullptr);
  SetKeyboard(nullptr);
}

}  // namespace korvane
