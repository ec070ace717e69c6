#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/trans_action.h"
#include "midi/midi_alias.h"

namespace korvane {

// "MID1"/"MID2": recognises incoming MIDI messages by a pattern of two-character tokens (hex
// bytes or variable names) and binds the variables, or builds a message from the pattern and
// the variables and sends it. Ports: its own aliases, else the walked preset's defaults, else
// the project's, else any port.
class TTransMidiAction : public TTransAction {
 public:
  static constexpr int kMaxTokens = 600;
  static constexpr int kMaxVariables = 200;

  struct TOutputVariable {
    int32_t Variable;
    int32_t Position;
  };

  explicit TTransMidiAction(bool incoming) : TTransAction(incoming) {}

  void Clear() override;
  void Assign(const TTransAction& source) override;
  std::unique_ptr<TTransAction> Clone() const override;
  std::string SaveToString() const override;
  size_t LoadFromString(std::string_view text) override;
  std::string GetDescription() const override;
  // The user's description, else the readable form of the messages (note and channel names).
  std::string GetShortDescription() const override;
  // Runs on the MIDI input thread; allocates nothing.
  bool MatchIncoming(TTransEventRec& event) override;
  // Runs on the thread of its event, long messages too (allocates nothing): on JACK's
  // process thread they are written into the running cycle.
  bool ExecuteOutgoing(TTransExecRec& record) override;
  int GetKind() const override { return kKindMidi; }
  int GetThreadLevel() const override { return 0; }
  int GetDirections() const override { return kDirectionIncoming | kDirectionOutgoing; }

  // Compiles the pattern text (blanks removed) and makes it the action's pattern; raises
  // EReadError and keeps the previous pattern when the text is not a valid pattern.
  void SetPattern(std::string_view text);

  const std::string& Pattern() const { return pattern_; }
  int32_t TemplateLength() const { return templateLength_; }
  int32_t AssemblyCount() const { return assemblyCount_.load(std::memory_order_relaxed); }
  const std::vector<TOutputVariable>& OutputVariables() const { return outputVariables_; }

  TMidiAliasList Ports;
  std::string Description;

 private:
  bool LiteralsMatch(const uint8_t* data, int32_t count, int32_t offset) const;
  void Bind(const uint8_t* message, TTransEventRec& event) const;
  void LogMatch(const uint8_t* message, TTransEventRec& event) const;

  std::string pattern_;
  std::array<uint8_t, kMaxTokens> template_{};
  int32_t templateLength_ = 0;
  // A message arriving in parts is collected here; the input threads share it.
  std::array<uint8_t, kMaxTokens> assembly_{};
  std::atomic<int32_t> assemblyCount_{0};
  std::vector<int32_t> variableAt_;
  std::vector<TOutputVariable> outputVariables_;
};

}  // namespace korvane
