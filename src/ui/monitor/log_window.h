#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <string_view>

#include "base/log_output.h"

class QCheckBox;
class QPushButton;

namespace korvane {

class TVelkMemo;

// The log window: the engine's log lines as they come (the controller's log output while the
// window is open), a listing of the global variables on request, Clear, Pause and Close. Lines
// are appended at once; the view follows the last line on a 30 ms timer, so that a burst of
// lines scrolls it a few times, not once per line. While paused the view stays where it is,
// and lines still arrive. Main thread.
class TLoggerForm final : public QWidget, public TLogOutput {
  Q_OBJECT

 public:
  static constexpr int kFollowMs = 30;

  explicit TLoggerForm(QWidget* parent = nullptr);
  // A window freed without closing (with its owner) closes first: whoever routes lines to it
  // hears of it.
  ~TLoggerForm() override;

  void LogLine(std::string_view line) override;
  // "Dump Global Variables" is enabled while a handler is set.
  void SetDumpHandler(std::function<void()> dump);
  // Runs once when the window closes, or is freed without closing.
  std::function<void()> OnClosed;

  int LineCount() const;
  QString Line(int index) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Follow();
  void Closed();

  TVelkMemo* memo_;
  QPushButton* dump_;
  QCheckBox* pause_;
  QTimer follow_;
  bool appended_ = false;
  bool empty_ = true;
  bool closed_ = false;
  std::function<void()> dumpHandler_;
};

}  // namespace korvane
