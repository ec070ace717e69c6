#pragma once

#include <cstdint>
#include <string>

#include "engine/key_stroke_info.h"
#include "engine/variables.h"

namespace korvane {

class TGlobalTranslateParams;
class TTransList;
class TTransMsg;

// One incoming event as the engine walks it through the project. Producers fill the fields
// of their kind; locals start at 0.
struct TTransEventRec {
  uint8_t Kind = 0;         // 1 MIDI, 2 keystroke, 4 timer, 5 preset change, 6 special
  uint8_t SourceLevel = 0;  // 0 MIDI/timer/preset change, 1 special, 2 keystroke
  TGlobalTranslateParams* Context = nullptr;
  int32_t Param = 0;  // MIDI: input port index; preset change: 1 activated; special: 0/1/2
  int32_t ChangedPresetIndex = 0;
  std::string PresetName;
  TTransList* Preset = nullptr;
  int32_t PresetIndex = 0;
  int32_t EntryIndex = 0;
  const uint8_t* Data = nullptr;
  int32_t DataLength = 0;
  uint8_t PassThru = 0;
  int32_t TimerId = 0;
  TKeyStrokeInfo Key;
  TLocals Locals{};
};

// What ExecuteOutgoing gets: during a walk Locals refers to the event's block, when queued
// to a copy held by the queue slot.
struct TTransExecRec {
  TGlobalTranslateParams* Context = nullptr;
  int32_t EntryIndex = 0;
  TTransMsg* Entry = nullptr;
  int32_t PresetIndex = 0;
  TTransList* Preset = nullptr;
  TLocals* Locals = nullptr;
};

}  // namespace korvane
