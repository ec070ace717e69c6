#pragma once

#include <optional>

#include "app/window_placement.h"

class QWidget;

namespace korvane {

// A top-level widget as a window whose placement is saved and restored; the client area is its
// bounds. Main thread.
class TQtPlacementWindow final : public TPlacementWindow {
 public:
  explicit TQtPlacementWindow(QWidget& window, bool mainWindow = false)
      : window_(window), main_(mainWindow) {}

  TRect Bounds() const override;
  std::optional<TRect> NormalBounds() const override;
  TWindowState State() const override;
  bool Visible() const override;
  int Style() const override;
  bool IsMainWindow() const override { return main_; }
  bool ProgramMinimized() const override;
  std::optional<TRect> VisibleOwnerBounds() const override;
  TRect WorkArea() const override;

  void SetBounds(const TRect& bounds) override;
  void SetState(TWindowState state) override;
  void SetStyle(int style) override;
  void SetVisible(bool visible) override;

  // From now on Visible() says this: a window that closes before its placement is written
  // keeps how it was until then.
  void KeepVisible(bool visible) { keptVisible_ = visible; }

 private:
  QWidget& window_;
  bool main_;
  std::optional<bool> keptVisible_;
};

}  // namespace korvane
