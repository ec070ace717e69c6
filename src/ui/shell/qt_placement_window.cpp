/*
 * Adapts a Qt widget to the placement interface, converting between Qt's rectangles and TRect's
 * edges. The getters read the live widget and the setters write straight to it; keptVisible_, once
 * set, overrides what the widget says about its visibility. NormalBounds is measured from the work
 * area's corner, unlike Bounds, which passes on the widget's geometry unshifted.
 */
#include "ui/shell/qt_placement_window.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace korvane {
namespace {

// Right and bottom are exclusive: left 10 and width 100 give a right edge of 110, where
// QRect::right() would say 109.
TRect FromQt(const QRect& rect) {
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

}  // namespace

TRect TQtPlacementWindow::Bounds() const {
  return FromQt(window_.geometry());
}

std::optional<TRect> TQtPlacementWindow::NormalBounds() const {
  const QRect normal = window_.normalGeometry();
  // Qt may have no valid normal geometry to give, and the caller then gets no value instead of an
  // empty rectangle.
  if (!normal.isValid()) return std::nullopt;
  const TRect work = WorkArea();
  // With a work area starting at (0, 40), a window at (200, 140) is reported at (200, 100).
  return FromQt(normal.translated(-work.Left, -work.Top));
}

TWindowState TQtPlacementWindow::State() const {
  if (window_.isMinimized()) return TWindowState::Minimized;
  if (window_.isMaximized()) return TWindowState::Maximized;
  return TWindowState::Normal;
}

bool TQtPlacementWindow::Visible() const {
  return keptVisible_.value_or(window_.isVisible());
}

int TQtPlacementWindow::Style() const {
  return window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? kStayOnTopStyle : 0;
}

bool TQtPlacementWindow::ProgramMinimized() const {
  return main_ && window_.isMinimized();
}

std::optional<TRect> TQtPlacementWindow::VisibleOwnerBounds() const {
  const QWidget* owner = window_.parentWidget();
  if (owner == nullptr) return std::nullopt;
  // The parent may be a widget inside a window, so its top-level window is the one measured.
  owner = owner->window();
  if (!owner->isVisible()) return std::nullopt;
  return FromQt(owner->geometry());
}

// Falls back from the widget's screen to the primary one, and to an empty TRect when there is no
// screen at all.
TRect TQtPlacementWindow::WorkArea() const {
  const QScreen* screen = window_.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  return FromQt(screen->availableGeometry());
}

void TQtPlacementWindow::SetBounds(const TRect& bounds) {
  window_.setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
}

void TQtPlacementWindow::SetState(TWindowState state) {
  // Only the two bits handled here are cleared, so other states such as full screen survive.
  Qt::WindowStates states = window_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == TWindowState::Minimized) states |= Qt::WindowMinimized;
  if (state == TWindowState::Maximized) states |= Qt::WindowMaximized;
  window_.setWindowState(states);
}

void TQtPlacementWindow::SetStyle(int style) {
  // Qt hides a visible window when its flags change, so SetVisible has to come after this for the
  // window to be seen.
  window_.setWindowFlag(Qt::WindowStaysOnTopHint, style == kStayOnTopStyle);
}

void TQtPlacementWindow::SetVisible(bool visible) {
  window_.setVisible(visible);
}

}  // namespace korvane
