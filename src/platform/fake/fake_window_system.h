#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/window_system.h"

namespace korvane {

// A desktop made of a list of windows, topmost first. Posted messages are kept; posting can be
// made to fail with an error code.
class TFakeWindowSystem final : public TWindowSystem {
 public:
  struct TWindow {
    TWindowHandle Handle = 0;
    std::string Class;
    std::string Title;
  };
  struct TPosted {
    TWindowHandle Window = 0;
    uint32_t Message = 0;
    int32_t WParam = 0;
    int32_t LParam = 0;
    bool operator==(const TPosted&) const = default;
  };

  // Room for 256 posts, so that posting allocates nothing.
  TFakeWindowSystem() {
    posted_.reserve(256);
    postingThreads_.reserve(256);
  }

  std::vector<TWindowHandle> TopLevelWindows() override;
  bool IsWindow(TWindowHandle window) override;
  std::string ClassName(TWindowHandle window) override;
  std::string Title(TWindowHandle window) override;
  // Numbers from 0xC000 up, in the order names are first seen.
  uint32_t RegisterMessage(std::string_view name) override;
  TPostResult PostMessage(TWindowHandle window, uint32_t message, int32_t wParam,
                          int32_t lParam) override;
  // "fake error <code>".
  size_t ErrorText(int errorCode, char* buffer, size_t size) override;

  // Appended below the others.
  TWindowHandle AddWindow(std::string windowClass, std::string title);
  void RemoveWindow(TWindowHandle window);
  void SetTitle(TWindowHandle window, std::string title);

  std::vector<TPosted> Posted() const;
  // The thread of each post, in the order of Posted.
  std::vector<std::thread::id> PostingThreads() const;
  int EnumerationCount() const;

  // Non-zero: every post fails with this code.
  int FailPostsWith = 0;

 private:
  const TWindow* Find(TWindowHandle window) const;

  mutable std::mutex lock_;
  std::vector<TWindow> windows_;
  std::map<std::string, uint32_t, std::less<>> registered_;
  std::vector<TPosted> posted_;
  std::vector<std::thread::id> postingThreads_;
  TWindowHandle nextHandle_ = 0x1001;
  int enumerations_ = 0;
};

}  // namespace korvane
