#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace korvane {

class TMidiManager;
class TTransEngine;
class TTransTimerManager;

inline constexpr const char* kPanicDoneText = "Press Stop again to resume operation.";
inline constexpr const char* kPanicResumedText = "Resuming normal operation.";
// How long Panic lets the devices digest one channel's notes off.
inline constexpr std::chrono::milliseconds kPanicChannelPause{150};

// "Panic: %d%%".
std::string PanicProgressText(int percent);
// The share of 16 channels done, rounded to the nearest whole number, ties to even.
int PanicPercent(int channelsDone);

// The Panic command: stops all processing and silences every open MIDI output; the next call
// resumes. Main thread; it blocks for the pauses between channels.
class TPanic {
 public:
  // Called with the status text after each step; the window shows and repaints it.
  using TStatus = std::function<void(const std::string& text)>;

  // Engine and timers may be none.
  TPanic(TTransEngine* engine, TTransTimerManager* timers, TMidiManager& ports)
      : engine_(engine), timers_(timers), ports_(ports) {}

  bool Active() const { return active_; }

  // In normal operation: the engine's run switch off, every timer stopped and the timer
  // manager paused, then for each channel a note off for every note and "all sound off" and
  // "all notes off" to every open output, the progress after each channel and a pause; ends
  // with kPanicDoneText. In the panic state: timers resumed, the run switch on,
  // kPanicResumedText.
  void Toggle(const TStatus& status, std::chrono::milliseconds pause = kPanicChannelPause);

 private:
  void Start(const TStatus& status, std::chrono::milliseconds pause);
  void Resume(const TStatus& status);

  TTransEngine* engine_;
  TTransTimerManager* timers_;
  TMidiManager& ports_;
  bool active_ = false;
};

}  // namespace korvane
