#pragma once

#include <memory>

#include "platform/mouse.h"
#include "platform/wheel_notches.h"
#include "platform/x11/primary_screen.h"
#include "platform/x11/x11_connection.h"

namespace korvane {

// Mouse input through the XTest extension on a connection of its own: buttons 1 to 3, the
// wheel as buttons 4 (forward) and 5 (backward), one click per notch. The primary screen is
// the XRandR primary monitor when the display has several (see PrimaryScreenArea), else the
// display's default screen as a whole.
class TX11Mouse final : public TMouse {
 public:
  // None when the display cannot be opened or has no XTest.
  static std::unique_ptr<TX11Mouse> Open(const char* displayName);

  TScreenSize PrimaryScreenSize() override;
  void MoveBy(int32_t dx, int32_t dy) override;
  void MoveToNormalized(uint16_t x, uint16_t y) override;
  void Press(TButton button) override;
  void Release(TButton button) override;
  void Wheel(int32_t delta) override;

 private:
  TX11Mouse(std::unique_ptr<TX11Connection> connection, bool hasMonitors)
      : connection_(std::move(connection)), hasMonitors_(hasMonitors) {}
  TScreenArea ScreenAreaLocked();
  void Button(unsigned int button, bool down);

  std::unique_ptr<TX11Connection> connection_;
  const bool hasMonitors_;
  TWheelNotches wheel_;
};

}  // namespace korvane
