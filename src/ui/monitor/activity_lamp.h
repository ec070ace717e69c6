#pragma once

#include <QWidget>

#include "midi/activity_views.h"

namespace korvane {

// A lamp of the event monitor panel: dark at position 0, brightest at 1, fading towards Max.
// Not operable by the user. SetPosition stores the position and asks for a repaint.
class TLampWidget final : public QWidget, public TActivityLamp {
  Q_OBJECT

 public:
  static constexpr int kMax = 4;
  static constexpr int kSize = 9;

  explicit TLampWidget(QWidget* parent = nullptr);

  int Max() const override { return kMax; }
  void SetPosition(int position) override;
  int Position() const { return position_; }

  QSize sizeHint() const override { return {kSize, kSize}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int position_ = 0;
};

}  // namespace korvane
