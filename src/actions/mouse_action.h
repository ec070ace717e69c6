#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/line_buffer.h"
#include "engine/trans_action.h"

namespace korvane {

// "Mse1": moves the pointer by a distance or to a position of the primary screen, clicks,
// presses or releases a button, or turns the wheel, through the process-wide mouse.
class TTransMouseAction : public TTransAction {
 public:
  enum : uint8_t {
    kMoveBy = 0,
    kMoveTo = 1,
    kClick = 2,
    kButtonDown = 3,
    kButtonUp = 4,
    kWheel = 5,
  };
  enum : uint8_t { kLeft = 0, kMiddle = 1, kRight = 2 };

  explicit TTransMouseAction(bool incoming) : TTransAction(incoming) {}

  void Clear() override {}
  void Assign(const TTransAction& source) override;
  std::unique_ptr<TTransAction> Clone() const override;
  std::string SaveToString() const override;
  size_t LoadFromString(std::string_view text) override;
  std::string GetDescription() const override;
  // Normally on the dispatcher thread; allocates nothing. False when there is no mouse.
  bool ExecuteOutgoing(TTransExecRec& record) override;
  int GetKind() const override { return kKindMouse; }
  int GetThreadLevel() const override { return 1; }
  int GetDirections() const override { return kDirectionOutgoing; }

  // v / size * 65535 rounded to the nearest (ties to even), limited to 0..65535.
  static uint16_t Normalize(int32_t value, int32_t size);

  uint8_t MouseMode = kMoveBy;
  int32_t MouseX = 0;
  int32_t MouseY = 0;
  int32_t WheelDelta = 0;
  uint8_t MouseButton = kLeft;

 private:
  using TDescription = TLineBuffer<64>;
  void Describe(TDescription& text) const;
};

}  // namespace korvane
