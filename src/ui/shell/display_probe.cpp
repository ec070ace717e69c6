/*
 * Looks for a usable display before Qt starts, trying the user's choice, then X, then Wayland, and
 * stopping at the first that answers.
 */
#include "ui/shell/display_probe.h"

#include <QByteArray>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/x11/x11_connection.h"

namespace korvane {
namespace {

bool HasValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool WaylandSocketThere() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  std::filesystem::path socket(display);
  // A relative name such as wayland-0 under /run/user/1000 becomes /run/user/1000/wayland-0; an
  // absolute one is used as it stands.
  if (socket.is_relative()) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    socket = std::filesystem::path(runtime) / socket;
  }
  // With an error code, a failed lookup returns false and does not throw.
  std::error_code error;
  return std::filesystem::is_socket(socket, error);
}

}  // namespace

bool PrepareDisplay() {
  if (HasValue("QT_QPA_PLATFORM")) return true;
  if (HasValue("DISPLAY") && TX11Connection::Open(nullptr) != nullptr) return true;
  if (!WaylandSocketThere()) return false;
  // Qt reads this when the application object is constructed, so it must be set before that.
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("wayland"));
  return true;
}

}  // namespace korvane
