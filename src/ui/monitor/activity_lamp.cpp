/*
 * Draws a round lamp whose colour follows its position. SetPosition clamps the value and asks for
 * a repaint only when it changed; paintEvent later mixes the dark and the lit colour from the
 * stored position.
 */
#include "ui/monitor/activity_lamp.h"

#include <QPainter>
#include <algorithm>

namespace korvane {

TLampWidget::TLampWidget(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSize, kSize);
  setFocusPolicy(Qt::NoFocus);
}

void TLampWidget::SetPosition(int position) {
  position = std::clamp(position, 0, kMax);
  if (position == position_) return;
  position_ = position;
  update();
}

void TLampWidget::paintEvent(QPaintEvent*) {
  static const QColor kDark(64, 72, 64);
  static const QColor kLit(80, 240, 80);
  QColor fill = kDark;
  if (position_ > 0) {
    // From full light at 1 to a quarter of the way back to dark at Max.
    const double glow = 1.0 - 0.75 * (position_ - 1) / (kMax - 1);
    fill = QColor::fromRgbF(kDark.redF() + glow * (kLit.redF() - kDark.redF()),
                            kDark.greenF() + glow * (kLit.greenF() - kDark.greenF()),
                            kDark.blueF() + glow * (kLit.blueF() - kDark.blueF()));
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(32, 32, 32), 1));
  painter.setBrush(fill);
  // Half a pixel of inset keeps the outline, one pixel wide, inside the widget.
  painter.drawEllipse(QRectF(0.5, 0.5, kSize - 1, kSize - 1));
}

}  // namespace korvane
