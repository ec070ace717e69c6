#pragma once

#include <optional>
#include <vector>

#include "app/window_placement.h"

namespace korvane::test {

// A window as a record; every change is applied to it and the bounds set are listed.
class TFakeWindow final : public TPlacementWindow {
 public:
  TRect Bounds() const override { return BoundsNow; }
  std::optional<TRect> NormalBounds() const override { return Normal; }
  TWindowState State() const override { return StateNow; }
  bool Visible() const override { return VisibleNow; }
  int Style() const override { return StyleNow; }
  bool IsMainWindow() const override { return Main; }
  bool ProgramMinimized() const override { return WholeProgramMinimized; }
  std::optional<TRect> VisibleOwnerBounds() const override { return Owner; }
  TRect WorkArea() const override { return Work; }

  void SetBounds(const TRect& bounds) override {
    BoundsNow = bounds;
    BoundsSet.push_back(bounds);
  }
  void SetState(TWindowState state) override { StateNow = state; }
  void SetStyle(int style) override {
    StyleNow = style;
    // As a toolkit may do when it rebuilds a window for a new style.
    BoundsNow = {0, 0, BoundsNow.Width(), BoundsNow.Height()};
  }
  void SetVisible(bool visible) override { VisibleNow = visible; }

  TRect BoundsNow{10, 20, 410, 320};
  std::optional<TRect> Normal;
  TWindowState StateNow = TWindowState::Normal;
  bool VisibleNow = true;
  int StyleNow = 0;
  bool Main = false;
  bool WholeProgramMinimized = false;
  std::optional<TRect> Owner;
  TRect Work{0, 0, 1920, 1040};
  std::vector<TRect> BoundsSet;
};

}  // namespace korvane::test
