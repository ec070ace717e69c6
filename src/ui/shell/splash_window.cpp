/*
 * Paints the splash picture once into a pixmap and shows it as a frameless window centred on the
 * primary screen. ShowTimed and ShowUntilClicked differ in whether the single-shot timer runs.
 * Timer and mouse press both end in Dismiss, which closes the window and emits dismissed. The
 * picture is drawn during construction, so the application object and the icon resources must be
 * ready by then.
 */
#include "ui/shell/splash_window.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "app/program_identity.h"
#include "app/start_messages.h"
#include "ui/shell/icon_resources.h"
#include "ui/shell/qt_text.h"

namespace korvane {
namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 260;
constexpr int kIconSize = 128;

// The program's icon large on a dark band, its title beside it.
QPixmap Picture() {
  QPixmap picture(kWidth, kHeight);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, 0, kHeight);
  background.setColorAt(0, QColor(38, 52, 74));
  background.setColorAt(1, QColor(14, 20, 30));
  painter.fillRect(picture.rect(), background);
  painter.setPen(QColor(92, 120, 160));
  // A one-pixel outline reaches one pixel beyond the rectangle's size, so the rectangle is shrunk
  // to keep the right and bottom edges inside the picture.
  painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
  // (260 - 128) / 2 - 12 = 54: the icon sits 12 pixels above the middle and ends at 182, clear of
  // the version label, which starts at 226.
  const int iconTop = (kHeight - kIconSize) / 2 - 12;
  painter.drawPixmap(28, iconTop, ProgramIcon().pixmap(kIconSize, kIconSize));
  QFont title = painter.font();
  title.setPointSize(17);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(Qt::white);
  // Starts at 28 + 128 + 20 = 176 and is 440 - 128 - 76 = 236 wide, so it ends at 412 and leaves
  // the same 28 pixels on the right as the icon has on its left.
  const QRect text(28 + kIconSize + 20, iconTop, kWidth - kIconSize - 76, kIconSize);
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                   ShownText(kProgramTitle));
  return picture;
}

}  // namespace

TSplashWindow::TSplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(Picture()),
      label_(new QLabel(this)) {
  setObjectName(QStringLiteral("SplashWindow"));
  setFixedSize(picture_.size());
  label_->setObjectName(QStringLiteral("Version"));
  label_->setText(ShownText(SplashLabel(VersionText(), BuildText())));
  label_->setStyleSheet(QStringLiteral("color: #c8d4e6;"));
  label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label_->setGeometry(16, kHeight - 34, kWidth - 32, 22);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { Dismiss(); });
}

void TSplashWindow::ShowTimed(int ms) {
  timer_.start(ms);
  ShowCentred();
}

void TSplashWindow::ShowUntilClicked() {
  // Cancels a countdown left from ShowTimed, which would otherwise close the window without a
  // click.
  timer_.stop();
  ShowCentred();
}

QString TSplashWindow::Label() const {
  return label_->text();
}

void TSplashWindow::paintEvent(QPaintEvent*) {
  QPainter(this).drawPixmap(0, 0, picture_);
}

void TSplashWindow::mousePressEvent(QMouseEvent*) {
  Dismiss();
}

void TSplashWindow::Dismiss() {
  // Stopped first, so that a click does not leave a timeout behind that would emit dismissed a
  // second time.
  timer_.stop();
  close();
  emit dismissed();
}

void TSplashWindow::ShowCentred() {
  // Without a primary screen the window is shown wherever it already is.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  show();
  raise();
}

}  // namespace korvane
