#pragma once

#include <QPointer>
#include <functional>

#include "ui/monitor/log_window.h"

namespace korvane {

class TKVHighLevel;
class TMessageBoxes;

// The "Log Window" command and the window's life: the warning first (unless the user ticked it
// away), then the window, made and shown, with the engine's log routed to it until it closes;
// the global variables listed on request. Main thread.
class TLogWindowHost {
 public:
  static constexpr const char* kWarning =
      "The log window can use a lot of processor resources of your\r\n"
      "computer, especially when using rules. Since this can affect\r\n"
      "real-time performance of Korvane, you should use the\r\n"
      "log window only during development of your presets.";

  // `owner` owns the window; all must outlive the host.
  TLogWindowHost(TKVHighLevel& controller, TMessageBoxes& boxes, QWidget& owner);
  ~TLogWindowHost();
  TLogWindowHost(const TLogWindowHost&) = delete;
  TLogWindowHost& operator=(const TLogWindowHost&) = delete;

  // Shows the window, making it when there is none.
  void Open();
  void Close();
  // None while the window is closed.
  TLoggerForm* Form() const { return form_; }

  // DoNotShowLoggerWarning: read before the warning, updated by its check box.
  bool DoNotShowWarning = false;
  // The window opened or closed (the menu item's check mark).
  std::function<void(bool open)> OnOpenChanged;

 private:
  void Dump();

  TKVHighLevel& controller_;
  TMessageBoxes& boxes_;
  QWidget& owner_;
  QPointer<TLoggerForm> form_;
};

}  // namespace korvane
