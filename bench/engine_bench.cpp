#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "base/main_thread.h"
#include "engine/action_registry.h"
#include "engine/event_records.h"
#include "engine/trans_engine.h"
#include "engine/trans_list.h"
#include "support/counting_target.h"

// One note-on through a project of N entries in one active preset: N - 1 entries that do not
// match it (other status bytes), then one that matches, runs a block of three rules and sends a
// short message. "per_entry" is the time per entry tested.
namespace korvane {
namespace {

using bench::TCountingTarget;

void AddEntry(TTransList& preset, const char* incoming, const char* options, const char* outgoing) {
  TEntryRef entry = TEntryRef::Make(incoming, nullptr, options, outgoing);
  entry->Name = "bench";
  preset.Add(std::move(entry));
}

void BM_ProcessEvent(benchmark::State& state) {
  RegisterEngineActions();
  const auto entries = static_cast<int>(state.range(0));
  TMainThreadLoop loop;
  TCountingTarget target;
  TTransEngine engine(loop);
  engine.Context().MidiOut = &target;
  TTransList& preset = engine.Project().NewPreset();
  preset.Active = true;
  const char* others[] = {"MID1B0pp7F", "MID180pp00", "MID1C0pp", "MID1E0ppqq"};
  for (int i = 0; i < entries - 1; ++i)
    AddEntry(preset, others[i % 4], "", "MID1B00101");
  AddEntry(preset, "MID190pp60", "StMa00000003pp=pp+1if(pp>100)pp=100ga=pp", "MID180pp40");

  const uint8_t note[3] = {0x90, 0x40, 0x60};
  for (auto _ : state) {
    TTransEventRec event;
    event.Kind = kKindMidi;
    event.Data = note;
    event.DataLength = 3;
    event.PassThru = 1;
    uint16_t flags = 0;
    engine.ProcessEvent(event, flags);
    benchmark::DoNotOptimize(flags);
  }
  if (target.sent != static_cast<int64_t>(state.iterations())) {
    state.SkipWithError("the matching entry did not send every time");
  }
  state.counters["per_entry"] = benchmark::Counter(
      static_cast<double>(entries),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProcessEvent)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace korvane
