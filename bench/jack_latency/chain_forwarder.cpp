#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "base/log_output.h"
#include "base/main_thread.h"
#include "engine/action_registry.h"
#include "engine/engine_midi_wiring.h"
#include "engine/midi_action.h"
#include "engine/trans_engine.h"
#include "engine/trans_list.h"
#include "forwarder.h"
#include "midi/aliases_and_routes.h"
#include "midi/midi_manager.h"
#include "platform/jack/jack_midi_system.h"
#include "support/project_editor.h"

namespace korvane::bench {

namespace {

// Writes every line to /dev/null through stdio, as a terminal that keeps up would take it,
// and counts the lines and the drops that the log reports.
class TLineSink final : public TLogOutput {
 public:
  TLineSink() : file_(std::fopen("/dev/null", "w")) {
    if (!file_) throw std::runtime_error("cannot open /dev/null");
  }
  ~TLineSink() override { std::fclose(file_); }

  void LogLine(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    constexpr std::string_view kDropped = " log lines dropped";
    if (line.ends_with(kDropped)) {
      dropped_ += std::strtoll(std::string(line.substr(0, line.size() - kDropped.size())).c_str(),
                               nullptr, 10);
    } else {
      ++lines_;
    }
  }
  std::string Counts() const {
    return "log lines written " + std::to_string(lines_) + ", dropped " + std::to_string(dropped_);
  }

 private:
  FILE* file_;
  long long lines_ = 0;
  long long dropped_ = 0;
};

// What the project's one entry sends for the note 90 pp qq.
enum class TAnswer { Controller, Sysex };

std::string OutgoingOf(TAnswer answer) {
  if (answer == TAnswer::Controller) return "MID1B0ppqq";
  std::string pattern = "MID1F0ppqq";
  for (int i = 3; i < TTransMidiAction::kMaxTokens - 1; ++i)
    pattern += "01";
  return pattern + "F7";
}

// The whole road of a message in the program: the JACK back end, the MIDI manager's input
// entry, the engine's walk of a one-entry project that maps 90 pp qq to B0 pp qq (or to a long
// system exclusive message) and sends to every open output, the manager's output entry, and
// JACK again.
class TKorvaneChain final : public TForwarder {
 public:
  TKorvaneChain(std::string name, TAnswer answer, bool logging, bool editing = false)
      : name_(std::move(name)),
        answer_(answer),
        midi_("korvane-bench"),
        ports_(midi_),
        engine_(mainLoop_) {
    RegisterEngineActions();
    ConnectEngineToPorts(engine_, ports_);
    TTransList& preset = engine_.Project().NewPreset();
    preset.Active = true;
    TEntryRef entry = TEntryRef::Make("MID190ppqq", nullptr, "", OutgoingOf(answer));
    entry->Name = "note to controller";
    if (preset.Add(entry) < 0) throw std::runtime_error("the project takes no entry");
    if (logging) {
      sink_ = std::make_unique<TLineSink>();
      engine_.Context().SetLogOutput(sink_.get());
    }
    if (editing) editor_ = std::make_unique<TProjectEditor>(engine_, OutgoingOf(answer));
  }
  ~TKorvaneChain() override {
    DisconnectEngineFromPorts(ports_);
    ports_.CloseAllPorts();
    if (sink_) engine_.Context().SetLogOutput(nullptr);
  }

  std::string_view Name() const override { return name_; }

  void Connect(const std::string& source, const std::string& destination) override {
    ports_.Rescan(true, false);
    Open(source, true);
    Open(destination, false);
  }

  void Wait(std::chrono::milliseconds time) override {
    const auto until = std::chrono::steady_clock::now() + time;
    // Without an editor, served as work comes; with one, also a step every 10 ms.
    const std::chrono::milliseconds slice = editor_ ? std::chrono::milliseconds(10) : time;
    auto nextStep = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < until) {
      const auto wake = std::min(until, nextStep + slice);
      mainLoop_.WaitForWork(std::chrono::duration_cast<std::chrono::milliseconds>(
          wake - std::chrono::steady_clock::now()));
      mainLoop_.ServePending();
      if (editor_ && std::chrono::steady_clock::now() >= nextStep + slice) {
        nextStep += slice;
        editor_->Step();
      }
    }
  }

  bool UnderLoad() const override { return answer_ == TAnswer::Controller; }
  std::string Notes() const override {
    if (editor_) {
      return "edits " + std::to_string(editor_->Edits()) + ", loads of 100 x 100 " +
             std::to_string(editor_->Loads());
    }
    return sink_ ? sink_->Counts() : std::string();
  }

 private:
  void Open(const std::string& device, bool isInput) {
    const int index = ports_.FindEntry(device, isInput);
    if (index < 0) throw std::runtime_error("no port entry for " + device);
    ports_.OpenPort(index, isInput, true);
  }

  const std::string name_;
  const TAnswer answer_;
  TAliasesAndRoutes aliasesAndRoutes_;
  TMainThreadLoop mainLoop_;
  TJackMidiSystem midi_;
  TMidiManager ports_;
  TTransEngine engine_;
  std::unique_ptr<TLineSink> sink_;
  std::unique_ptr<TProjectEditor> editor_;
};

}  // namespace

std::unique_ptr<TForwarder> CreateKorvaneChain() {
  return std::make_unique<TKorvaneChain>("korvane-chain", TAnswer::Controller, false);
}

std::unique_ptr<TForwarder> CreateLoggingKorvaneChain() {
  return std::make_unique<TKorvaneChain>("korvane-logging", TAnswer::Controller, true);
}

std::unique_ptr<TForwarder> CreateEditedKorvaneChain() {
  return std::make_unique<TKorvaneChain>("korvane-editing", TAnswer::Controller, false, true);
}

std::unique_ptr<TForwarder> CreateSysexKorvaneChain() {
  return std::make_unique<TKorvaneChain>("korvane-sysex", TAnswer::Sysex, false);
}

}  // namespace korvane::bench
