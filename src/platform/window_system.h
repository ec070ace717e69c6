#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/process_instance.h"

namespace korvane {

// A top-level window of another program; 0 is no window.
using TWindowHandle = uint64_t;

struct TPostResult {
  bool Posted = false;
  int ErrorCode = 0;  // when not posted; ErrorText describes it
};

// The desktop's top-level windows and posting messages to them. Calls may come from any
// thread; implementations serialise them. Only IsWindow and PostMessage are meant for
// real-time threads: they allocate nothing in this program, though each is a round trip to
// the display.
class TWindowSystem {
 public:
  virtual ~TWindowSystem() = default;

  // Top-level windows, topmost first.
  virtual std::vector<TWindowHandle> TopLevelWindows() = 0;
  virtual bool IsWindow(TWindowHandle window) = 0;
  // Empty when the window has none (or is gone).
  virtual std::string ClassName(TWindowHandle window) = 0;
  virtual std::string Title(TWindowHandle window) = 0;
  // The same number for the same name on this desktop; 0 on failure.
  virtual uint32_t RegisterMessage(std::string_view name) = 0;
  // Queues the message for the window's owner and returns without waiting for it.
  virtual TPostResult PostMessage(TWindowHandle window, uint32_t message, int32_t wParam,
                                  int32_t lParam) = 0;
  // The system's text for an error of PostMessage, cut to fit `size` bytes including the
  // terminating zero; returns its length, 0 when there is none.
  virtual size_t ErrorText(int errorCode, char* buffer, size_t size) = 0;
};

// The process-wide window system that window message actions use (TProcessInstance).
inline TWindowSystem* GetWindowSystem() {
  return TProcessInstance<TWindowSystem>::Get();
}
inline void SetWindowSystem(TWindowSystem* windows) {
  TProcessInstance<TWindowSystem>::Set(windows);
}

// The windows of the default display, or none when there is no display.
std::unique_ptr<TWindowSystem> CreateSystemWindowSystem();

}  // namespace korvane
