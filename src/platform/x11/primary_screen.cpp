/*
 * Picks the rectangle that stands for the primary screen, falling back step by step to the root
 * window.
 */
#include "platform/x11/primary_screen.h"

#include <algorithm>

namespace korvane {

TScreenArea PrimaryScreenArea(const TScreenArea& root, std::span<const TMonitorArea> monitors) {
  if (monitors.size() < 2) return root;
  auto found = std::ranges::find_if(monitors, [](const TMonitorArea& m) { return m.Primary; });
  if (found == monitors.end()) {
    found = std::ranges::find_if(monitors, [&root](const TMonitorArea& m) {
      return m.Area.X == root.X && m.Area.Y == root.Y;
    });
  }
  // A monitor without width or height gives no pixels to scale positions into, so the root
  // replaces it.
  return found != monitors.end() && found->Area.Width > 0 && found->Area.Height > 0 ? found->Area
                                                                                    : root;
}

}  // namespace korvane
