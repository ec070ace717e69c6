#pragma once

#include <cstdint>
#include <string>

namespace korvane {

class TKVHighLevel;
class TMessageBoxes;
class TProjectFiles;
class TRecentFiles;
struct TMainWindowSettings;

// The window message by which another program asks this one to shut down (message and first
// parameter both this value).
inline constexpr uint32_t kShutdownRequestMessage = 0x69A;
inline constexpr const char* kDoNotAskInFuture = "Do not ask in future";

// A posted window message asks for the shutdown; other values are ignored.
constexpr bool IsShutdownRequest(uint32_t message, int32_t wParam) {
  return message == kShutdownRequestMessage &&
         static_cast<uint32_t>(wParam) == kShutdownRequestMessage;
}

// "Do you really want to quit %s?" with the program title.
std::string QuitQuestion();

// The close request of the main window, without the window. Main thread.
class TProgramExit {
 public:
  TProgramExit(TKVHighLevel& controller, TProjectFiles& files, TRecentFiles& recent,
               TMessageBoxes& boxes, TMainWindowSettings& settings)
      : controller_(controller),
        files_(files),
        recent_(recent),
        boxes_(boxes),
        settings_(settings) {}

  // True once a close request went through; a further one is not asked again.
  bool Confirmed() const { return confirmed_; }
  // Off for a run that must leave the settings as they were: a close then writes nothing back.
  bool WriteSettings = true;

  // Unless confirmed already: the quit question while "Confirm Program Exit" is on (its check
  // box turns it off), then the save question. When both let it go on, the recent files and
  // the settings are written back to where they came from (their errors do not stop the
  // close). True when the window may close.
  bool RequestClose();

  // Another program asked: the close request, then processing off, timers paused and every
  // port closed, whatever the answer.
  void ExternalShutdown();

 private:
  TKVHighLevel& controller_;
  TProjectFiles& files_;
  TRecentFiles& recent_;
  TMessageBoxes& boxes_;
  TMainWindowSettings& settings_;
  bool confirmed_ = false;
};

}  // namespace korvane
