#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/log_output.h"
#include "engine/variables.h"

namespace korvane {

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
  ~TGlobalTranslateParams();

  bool IsLogging() const { return logging_.load(std::memory_order_acquire); }
  // None stops logging; otherwise lines go to the output from now on. Main thread only.
  void SetLogOutput(TLogOutput* output);
  void Log(std::string_view text);
  // "IN %d.%d: %s" / "OUT %d.%d: %s" with the zero-based preset and entry indexes.
  void LogIn(const TTransEventRec& event, std::string_view text);
  void LogOut(const TTransExecRec& record, std::string_view text);

  bool ProcessingEnabled() const { return processingEnabled_.load(std::memory_order_acquire); }
  void SetProcessingEnabled(bool enabled);

  TGlobals Globals;

  TPresetHandler* Project = nullptr;
  TTransEngine* Engine = nullptr;
  // Where MIDI outgoing actions send; none sends nowhere.
  TMidiSendTarget* MidiOut = nullptr;
  TEnabledChanged OnEnabledChanged;
  TActivityHandler OnActivity;
  TPresetCommand PresetCommandHandler;

 private:
  std::unique_ptr<TLogger> logger_;
  std::atomic<bool> logging_{false};
  std::atomic<bool> processingEnabled_{true};
};

}  // namespace korvane
