/*
 * Times the two halves of a MIDI action on their own: matching a received three-byte note-on, and
 * building and sending a controller message. Both load their action from text before the timed
 * loop, so parsing is not measured. The sending side ends in a target that only records what it is
 * given, so no port takes part.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/event_records.h"
#include "engine/midi_action.h"
#include "engine/translate_params.h"
#include "midi/midi_send_target.h"

namespace korvane {
namespace {

class TCountingTarget : public TMidiSendTarget {
 public:
  bool SendShort(const TMidiAliasList*, uint32_t message) override {
    ++count;
    last = message;
    return true;
  }
  bool SendLong(const TMidiAliasList*, const uint8_t*, size_t) override {
    ++count;
    return true;
  }
  int64_t count = 0;
  uint32_t last = 0;
};

void BM_MatchShortMessage(benchmark::State& state) {
  TGlobalTranslateParams context;
  TTransMidiAction action(true);
  action.LoadFromString("MID190pp7F");
  const uint8_t bytes[] = {0x90, 0x40, 0x7F};
  TTransEventRec event;
  event.Kind = kKindMidi;
  event.Context = &context;
  event.Data = bytes;
  event.DataLength = 3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(action.MatchIncoming(event));
    benchmark::DoNotOptimize(event.Locals[1]);
  }
}
BENCHMARK(BM_MatchShortMessage);

void BM_SendShortMessage(benchmark::State& state) {
  TGlobalTranslateParams context;
  TCountingTarget target;
  context.MidiOut = &target;
  TTransMidiAction action(false);
  action.LoadFromString("MID1B0ggpp");
  TLocals locals{};
  locals[1] = 0x40;
  TTransExecRec record;
  record.Context = &context;
  record.Locals = &locals;
  for (auto _ : state) {
    benchmark::DoNotOptimize(action.ExecuteOutgoing(record));
  }
  // The loop consumes only the return value; this makes the message stored by the target count as
  // used too.
  benchmark::DoNotOptimize(target.last);
}
BENCHMARK(BM_SendShortMessage);

}  // namespace
}  // namespace korvane
