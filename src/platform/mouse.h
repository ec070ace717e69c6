#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "base/process_instance.h"

namespace korvane {

struct TScreenSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

// Emulated mouse input. Calls may come from any thread; implementations serialise them.
class TMouse {
 public:
  enum class TButton : uint8_t { Left = 0, Middle = 1, Right = 2 };

  virtual ~TMouse() = default;

  // Pixels of the primary screen, which absolute moves address.
  virtual TScreenSize PrimaryScreenSize() = 0;
  // By a distance in pixels; negative goes left and up.
  virtual void MoveBy(int32_t dx, int32_t dy) = 0;
  // To a position given in 0..65535 across the primary screen (see NormalizedToPixel).
  virtual void MoveToNormalized(uint16_t x, uint16_t y) = 0;
  virtual void Press(TButton button) = 0;
  virtual void Release(TButton button) = 0;
  // 120 units are one notch; positive turns forward (away from the user).
  virtual void Wheel(int32_t delta) = 0;
};

// The pixel that a normalised coordinate names on a screen of `size` pixels: the inverse of
// v / size * 65535, so that every pixel survives the round trip; the far edge stays on the
// screen.
inline int32_t NormalizedToPixel(uint16_t normalized, int32_t size) {
  if (size <= 0) return 0;
  auto pixel = static_cast<int32_t>(std::lround(static_cast<double>(normalized) * size / 65535.0));
  return pixel < size ? pixel : size - 1;
}

// The process-wide mouse that mouse actions use (TProcessInstance).
inline TMouse* GetMouse() {
  return TProcessInstance<TMouse>::Get();
}
inline void SetMouse(TMouse* mouse) {
  TProcessInstance<TMouse>::Set(mouse);
}

// The system's mouse on the default display, or none when there is no display.
std::unique_ptr<TMouse> CreateSystemMouse();

}  // namespace korvane
