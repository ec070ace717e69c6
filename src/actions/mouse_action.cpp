/*
 * Turns one stored mouse operation into saved text, a readable description and calls on the
 * process-wide mouse. MouseMode decides which of the other fields count: saving writes just those,
 * loading resets the rest, and description and execution branch on the same mode. One private
 * routine writes the wording for both the public description and the log line, so the two stay
 * alike.
 */
#include "actions/mouse_action.h"

#include <cmath>

#include "base/errors.h"
#include "base/text_helpers.h"
#include "engine/event_records.h"
#include "engine/translate_params.h"
#include "platform/mouse.h"

namespace korvane {

namespace {

constexpr const char* kCorrupt = "corrupt mouse event";
// Indexed by MouseButton, so the order must follow kLeft, kMiddle, kRight.
constexpr const char* kButtonNames[] = {"Left", "Middle", "Right"};

// Four hex digits at the 1-based position as a signed 16-bit number.
int32_t ReadShortAt(std::string_view text, size_t position) {
  const int32_t bits = ReadHexAt(text, position, 4);
  if (bits < 0) throw EReadError(kCorrupt);
  // The two casts restore the sign: FFF6 is read as 65526 and becomes -10.
  return static_cast<int16_t>(static_cast<uint16_t>(bits));
}

}  // namespace

// A source of another action type leaves this object as it was. The direction is not copied, which
// is why Clone passes IsIncoming to the constructor.
void TTransMouseAction::Assign(const TTransAction& source) {
  const auto* mouse = dynamic_cast<const TTransMouseAction*>(&source);
  if (mouse == nullptr) return;
  MouseMode = mouse->MouseMode;
  MouseX = mouse->MouseX;
  MouseY = mouse->MouseY;
  WheelDelta = mouse->WheelDelta;
  MouseButton = mouse->MouseButton;
}

std::unique_ptr<TTransAction> TTransMouseAction::Clone() const {
  auto copy = std::make_unique<TTransMouseAction>(IsIncoming);
  copy->Assign(*this);
  return copy;
}

std::string TTransMouseAction::SaveToString() const {
  std::string text = "Mse1" + HexField(MouseMode, 2, 2);
  // Each branch must write the layout that LoadFromString expects for the same mode.
  switch (MouseMode) {
    case kMoveBy:
    case kMoveTo:
      return text + HexField(MouseX, 4, 4) + HexField(MouseY, 4, 4);
    case kClick:
    case kButtonDown:
    case kButtonUp:
      return text + HexField(MouseButton, 2, 2);
    case kWheel:
      return text + HexField(WheelDelta, 4, 4);
    default:
      return text;
  }
}

size_t TTransMouseAction::LoadFromString(std::string_view text) {
  if (text.size() < 8 || text.substr(0, 4) != "Mse1") throw EReadError(kCorrupt);
  const int32_t mode = ReadHexAt(text, 5, 2);
  if (mode < kMoveBy || mode > kWheel) throw EReadError(kCorrupt);
  // Values are gathered in locals and stored after the last check, so corrupt text that raises
  // leaves the action unchanged. "Mse100FFF60005" gives mode 0, x = -10, y = 5 and 14 characters
  // used.
  int32_t x = 0;
  int32_t y = 0;
  int32_t delta = 0;
  int32_t button = kLeft;
  size_t used = 0;
  switch (mode) {
    case kMoveBy:
    case kMoveTo:
      if (text.size() < 14) throw EReadError(kCorrupt);
      x = ReadShortAt(text, 7);
      y = ReadShortAt(text, 11);
      used = 14;
      break;
    case kWheel:
      if (text.size() < 10) throw EReadError(kCorrupt);
      delta = ReadShortAt(text, 7);
      used = 10;
      break;
    default:
      button = ReadHexAt(text, 7, 2);
      if (button < kLeft || button > kRight) throw EReadError(kCorrupt);
      used = 8;
  }
  MouseMode = static_cast<uint8_t>(mode);
  MouseX = x;
  MouseY = y;
  WheelDelta = delta;
  MouseButton = static_cast<uint8_t>(button);
  return used;
}

void TTransMouseAction::Describe(TDescription& text) const {
  // A button beyond kRight gives an empty name instead of an access past the table.
  const char* button = MouseButton <= kRight ? kButtonNames[MouseButton] : "";
  switch (MouseMode) {
    case kMoveBy: {
      TLineBuffer<32> across;
      // Widened before the sign is flipped, because negating the lowest 32-bit value would
      // overflow.
      if (MouseX < 0) across.Appendf("%lld to left", -static_cast<long long>(MouseX));
      if (MouseX > 0) across.Appendf("%d to right", MouseX);
      if (MouseX != 0 && MouseY != 0) across.Append(", ");
      TLineBuffer<32> down;
      if (MouseY < 0) down.Appendf("%lld up", -static_cast<long long>(MouseY));
      if (MouseY > 0) down.Appendf("%d down", MouseY);
      text.Append("Mouse move ").Append(across.View()).Append(" ").Append(down.View());
      return;
    }
    case kMoveTo:
      text.Appendf("Mouse move to X=%d Y=%d", MouseX, MouseY);
      return;
    case kClick:
      text.Appendf("%s mouse button click", button);
      return;
    case kButtonDown:
      text.Appendf("%s mouse button down", button);
      return;
    case kButtonUp:
      text.Appendf("%s mouse button up", button);
      return;
    case kWheel:
      text.Append(WheelDelta >= 1 ? "mouse wheel forward" : "mouse wheel backward");
      return;
    default:
      return;
  }
}

std::string TTransMouseAction::GetDescription() const {
  TDescription text;
  Describe(text);
  return std::string(text.View());
}

// Position 960 on a width of 1920 scales to 32767.5, a tie that goes to the even 32768. Negative
// positions end at 0, those past the edge at 65535, and a size that cannot be divided by gives 0.
uint16_t TTransMouseAction::Normalize(int32_t value, int32_t size) {
  if (size <= 0) return 0;
  // The default rounding mode rounds ties to even.
  const double scaled = std::nearbyint(static_cast<double>(value) / size * 65535.0);
  // The limits come before the cast, since converting a double outside the target type's range is
  // undefined.
  if (scaled <= 0) return 0;
  if (scaled >= 65535) return 65535;
  return static_cast<uint16_t>(scaled);
}

bool TTransMouseAction::ExecuteOutgoing(TTransExecRec& record) {
  TMouse* mouse = GetMouse();
  if (mouse == nullptr) return false;
  const auto button = static_cast<TMouse::TButton>(MouseButton);
  switch (MouseMode) {
    case kMoveBy:
      mouse->MoveBy(MouseX, MouseY);
      break;
    case kMoveTo: {
      const TScreenSize screen = mouse->PrimaryScreenSize();
      mouse->MoveToNormalized(Normalize(MouseX, screen.Width), Normalize(MouseY, screen.Height));
      break;
    }
    case kClick:
      mouse->Press(button);
      mouse->Release(button);
      break;
    case kButtonDown:
      mouse->Press(button);
      break;
    case kButtonUp:
      mouse->Release(button);
      break;
    case kWheel:
      mouse->Wheel(WheelDelta);
      break;
    default:
      break;
  }
  // Describe fills a fixed buffer on the stack here, where GetDescription would build a string.
  if (record.Context != nullptr && record.Context->IsLogging()) {
    TDescription text;
    Describe(text);
    record.Context->LogOut(record, text.View());
  }
  return true;
}

}  // namespace korvane
