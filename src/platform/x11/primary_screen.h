#pragma once

#include <cstdint>
#include <span>

namespace korvane {

// A rectangle of the X root window, in pixels.
struct TScreenArea {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TScreenArea&) const = default;
};

// A monitor of the display as XRandR reports it.
struct TMonitorArea {
  TScreenArea Area;
  bool Primary = false;
};

// What the mouse calls the primary screen: the whole root window while it shows on one
// monitor (or XRandR tells of none); with several, the primary monitor, else the one whose top
// left corner is the root's, where a desktop puts its primary screen; else the whole root.
TScreenArea PrimaryScreenArea(const TScreenArea& root, std::span<const TMonitorArea> monitors);

}  // namespace korvane
