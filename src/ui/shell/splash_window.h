#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace korvane {

// The splash window: the program's picture with its version, borderless and on top of the
// others, centred on the screen. At start it hides after a while or when clicked; as the about
// screen it stays until clicked.
class TSplashWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit TSplashWindow(QWidget* parent = nullptr);

  // Until `ms` have passed or it is clicked.
  void ShowTimed(int ms);
  // Until it is clicked.
  void ShowUntilClicked();
  bool TimerRunning() const { return timer_.isActive(); }
  QString Label() const;

 signals:
  // Hidden by its timer or a click.
  void dismissed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Dismiss();
  void ShowCentred();

  QPixmap picture_;
  QLabel* label_;
  QTimer timer_;
};

}  // namespace korvane
