#pragma once

#include <functional>
#include <memory>
#include <string>

namespace korvane {

class TKeyboard;
class TMouse;
class TShell;
class TWindowSystem;

// The desktop's keyboard, mouse, windows and shell, put in place for the actions while this
// object lives. Without a display there are no keyboard, mouse or windows: the actions that
// need them do nothing, and the program runs on. Main thread.
class TDesktopServices {
 public:
  // `log` hears what could not be had.
  explicit TDesktopServices(const std::function<void(const std::string& line)>& log);
  ~TDesktopServices();
  TDesktopServices(const TDesktopServices&) = delete;
  TDesktopServices& operator=(const TDesktopServices&) = delete;

 private:
  std::unique_ptr<TKeyboard> keyboard_;
  std::unique_ptr<TMouse> mouse_;
  std::unique_ptr<TWindowSystem> windows_;
  std::unique_ptr<TShell> shell_;
};

}  // namespace korvane
