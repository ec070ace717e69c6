#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/log_output.h"
#include "engine/key_switches.h"
#include "engine/variables.h"

namespace korvane {

class TLogger;
class TMainThreadInvoker;
class TMidiSendTarget;
class TPresetHandler;
class TTransAction;
class TTransEngine;
struct TTransEventRec;
struct TTransExecRec;

// The execution context of one engine: globals, the processing switch, the log and the
// callbacks that lead from actions back to the engine, the project and the GUI.
class TGlobalTranslateParams {
 public:
  using TEnabledChanged = std::function<void(TGlobalTranslateParams&)>;
  using TActivityHandler = std::function<void(void* sender, uint16_t flags)>;
  using TPresetCommand =
      std::function<void(const TTransAction* action, int kind, int index, const std::string& name)>;

  TGlobalTranslateParams();
  // On the main thread while logging is on.
  ~TGlobalTranslateParams();

  bool IsLogging() const { return logger_.load(std::memory_order_acquire) != nullptr; }
  // Any thread: whether a line logged now would be kept, so that a real-time path formats
  // none that the log would drop. False while logging is off, and while the log is full, when
  // the line counts as dropped.
  bool WillLog();
  // Main thread. An output starts the logger (a thread and its queue) when there is none, and
  // lines reach the output on the main thread from now on; none ends the logger, dropping the
  // lines it has not delivered yet. Needs MainThread.
  void SetLogOutput(TLogOutput* output);
  // Main thread: the logger while logging is on, else none.
  const TLogger* Logger() const { return ownedLogger_.get(); }
  // Any thread, real-time paths included: queue the line (cut to 99 characters) without
  // allocating or waiting for the main thread. Nothing happens while logging is off.
  void Log(std::string_view text);
  // "IN %d.%d: %s" / "OUT %d.%d: %s" with the zero-based preset and entry indexes.
  void LogIn(const TTransEventRec& event, std::string_view text);
  void LogOut(const TTransExecRec& record, std::string_view text);

  bool ProcessingEnabled() const { return processingEnabled_.load(std::memory_order_acquire); }
  void SetProcessingEnabled(bool enabled);

  TGlobals Globals;
  TKeySwitches Keys;

  // Where the log delivers its lines.
  TMainThreadInvoker* MainThread = nullptr;
  TPresetHandler* Project = nullptr;
  TTransEngine* Engine = nullptr;
  // Where MIDI outgoing actions send; none sends nowhere.
  TMidiSendTarget* MidiOut = nullptr;
  TEnabledChanged OnEnabledChanged;
  TActivityHandler OnActivity;
  TPresetCommand PresetCommandHandler;

 private:
  void LogLine(std::string_view line);

  std::unique_ptr<TLogger> ownedLogger_;
  // What logging threads use: cleared before the logger is destroyed, which then waits for the
  // threads counted in loggingThreads_ to leave it.
  std::atomic<TLogger*> logger_{nullptr};
  std::atomic<int> loggingThreads_{0};
  std::atomic<bool> processingEnabled_{true};
};

}  // namespace korvane
