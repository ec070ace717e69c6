#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/window_system.h"

namespace korvane {

// Raised by TTargetWindow::GetHandle.
class ETargetWindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "TWnd": the window that a window message goes to, described by its class and/or its title,
// found on the process-wide window system. The handle found is kept and reused while that
// window exists, even when its title has changed since.
//
// Find runs on the thread of the triggering event and updates the kept handle without a
// lock: one action is not run by two threads at once.
class TTargetWindow {
 public:
  enum : uint8_t {
    kClassOnly = 0,
    kHandleOnly = 1,
    kTitleEqual = 2,
    kTitleContains = 3,
    kTitleBegins = 4,
    kTitleEnds = 5,
  };

  void Clear();
  void Assign(const TTargetWindow& other);
  void SetTitle(std::string_view text);
  void SetWindowClass(std::string_view text);
  void SetMatchMode(uint8_t mode);

  bool IsDefined() const;
  bool Find();
  // Raises ETargetWindowError when the window cannot be found.
  TWindowHandle GetHandle();

  std::string SaveToString() const;
  // Reads at the 1-based position; returns the characters used. Raises EReadError.
  size_t LoadFromString(std::string_view text, size_t position);

  bool SearchAgain = false;
  TWindowHandle Handle = 0;
  uint8_t MatchMode = kClassOnly;
  std::string Title;
  std::string WindowClass;

 private:
  TWindowHandle Search(TWindowSystem& windows) const;
  bool Matches(TWindowSystem& windows, TWindowHandle window) const;
};

}  // namespace korvane
