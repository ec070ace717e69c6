#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/mouse.h"

namespace korvane {

// Records each call as a line: "move by 10 -5", "move to 6400 4267", "press Left",
// "release Right", "wheel 120".
class TRecordingMouse final : public TMouse {
 public:
  TScreenSize PrimaryScreenSize() override { return Screen; }
  void MoveBy(int32_t dx, int32_t dy) override;
  void MoveToNormalized(uint16_t x, uint16_t y) override;
  void Press(TButton button) override;
  void Release(TButton button) override;
  void Wheel(int32_t delta) override;

  std::vector<std::string> Calls() const;

  TScreenSize Screen{1024, 768};

 private:
  void Record(std::string call);

  mutable std::mutex lock_;
  std::vector<std::string> calls_;
};

}  // namespace korvane
