/*
 * Runs a whole engine under load: MIDI and timer threads feed events while the main thread keeps
 * changing the project. ChangeProject makes one random edit per turn, and ServePending between the
 * edits gives queued main-thread work its chance. Sends, reports and probe runs are counted in
 * atomics, because several threads are at work. Once the feeders are joined and the engine is
 * gone, the counts show that work took place and that the probe actions were all released.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/main_thread.h"
#include "engine/action_registry.h"
#include "engine/trans_engine.h"
#include "engine/trans_list.h"
#include "engine_test_support.h"
#include "support/patience.h"

namespace korvane {
namespace {

using test::MakeProbeEntry;
using test::TProbeAction;

constexpr auto kRunTime = std::chrono::milliseconds(1500);
constexpr int kMidiFeeders = 3;

// Entries of every kind of work: inline MIDI output with rules, actions queued to the
// dispatcher and to the main thread, entries for preset-change, special and timer events.
TEntryRef MakeEntry(uint32_t choice) {
  switch (choice % 7) {
    case 0:
      return TEntryRef::Make("MID190pp60", nullptr, "StMa00000002pp=pp+1ga=ga+pp", "MID180pp40");
    case 1:
      return MakeProbeEntry(kKindMidi, kKindNone, 1, "dispatcher", nullptr);
    case 2:
      return MakeProbeEntry(kKindMidi, kKindNone, 3, "main", nullptr);
    case 3:
      return MakeProbeEntry(kKindPresetChange, kKindNone, 3, "activation", nullptr);
    case 4:
      return MakeProbeEntry(kKindEnable, kKindEnable, 1, "special", nullptr);
    case 5:
      return MakeProbeEntry(kKindTimer, kKindNone, 1, "timer", nullptr);
    default:
      return TEntryRef::Make("MID1904160", nullptr, "Stop01OutO01", "MID1B00101");
  }
}

void AddEntry(TTransList& preset, uint32_t choice) {
  TEntryRef entry = MakeEntry(choice);
  entry->Name = "e";
  preset.Add(std::move(entry));
}

// One change of the project, chosen at random, as the GUI would make it.
void ChangeProject(TTransEngine& engine, std::mt19937& random) {
  TPresetHandler& project = engine.Project();
  const uint32_t pick = random();
  const int presets = project.Count();
  // The remainder is taken only when there is something to pick from; a null preset or a count of
  // 0 makes the cases that need one do nothing.
  TTransList* preset = presets > 0 ? project.Get(static_cast<int>(pick % presets)) : nullptr;
  const int entries = preset != nullptr ? preset->Count() : 0;
  const int entry = entries > 0 ? static_cast<int>(random() % entries) : 0;
  switch (random() % 12) {
    case 0:
      // These bounds keep the project small without emptying it: presets are added below 8 and
      // deleted above 2, entries are added below 12 and deleted above 1.
      if (presets < 8) project.AddPreset("p" + std::to_string(pick));
      break;
    case 1:
      if (presets > 2) project.DeletePreset(static_cast<int>(pick % presets));
      break;
    case 2:
      project.MovePreset(static_cast<int>(pick % 8), static_cast<int>(random() % 8), true);
      break;
    case 3:
      if (preset != nullptr && entries < 12) AddEntry(*preset, random());
      break;
    case 4:
      if (entries > 1) preset->Delete(entry);
      break;
    case 5:
      if (entries > 0) {
        TEntryRef replacement = MakeEntry(random());
        replacement->Name = "r";
        preset->Replace(entry, std::move(replacement));
      }
      break;
    case 6:
      if (entries > 0) preset->Move(entry, static_cast<int>(random() % entries));
      break;
    case 7:
      if (preset != nullptr) preset->SetActive(!preset->Active);
      break;
    case 8:
      engine.Context().SetProcessingEnabled(!engine.Context().ProcessingEnabled());
      break;
    case 9:
      engine.Running = !engine.Running;
      break;
    case 10:
      if (entries > 0) {
        TTransMsg& edited = *preset->Get(entry);
        edited.Stop = !edited.Stop;
        edited.OutputOriginal = !edited.OutputOriginal;
      }
      break;
    default:
      project.PresetCommand(0, 0, {});
      break;
  }
}

TEST(EngineStress, EventsFlowWhileTheProjectChanges) {
  RegisterEngineActions();
  // The counters are static and shared by the whole test program, so the checks compare with their
  // values at the start, not with zero.
  const int liveBefore = TProbeAction::Live;
  const int64_t dispatcherRunsBefore = TProbeAction::RunsAtLevel[1];
  const int64_t mainRunsBefore = TProbeAction::RunsAtLevel[3];
  test::TCountingMidiTarget midiOut;
  std::atomic<int64_t> reports{0};
  std::atomic<int64_t> queueFull{0};
  {
    // The engine is declared after the loop and so is destroyed first. The MIDI target and the
    // counters stand outside the block because they must outlive the engine that uses them.
    TMainThreadLoop loop;
    TTransEngine engine(loop);
    engine.Context().MidiOut = &midiOut;
    engine.SetActivityHandler([&](void*, uint16_t) { reports.fetch_add(1); });
    engine.SetErrorOutput([&](const std::string& message) {
      EXPECT_EQ(message, "Message queue is full!");
      queueFull.fetch_add(1);
    });
    // A fixed seed repeats the sequence of random numbers, though not the timing of the threads.
    std::mt19937 random(20240611);
    for (int p = 0; p < 4; ++p) {
      engine.Project().AddPreset("p" + std::to_string(p));
      TTransList& preset = *engine.Project().Get(p);
      preset.Active = p != 3;
      // Preset p starts at number p, so preset 2 gets 2 to 8, which are the kinds 2, 3, 4, 5, 6, 0
      // and 1: all seven, in another order.
      for (uint32_t e = 0; e < 7; ++e)
        AddEntry(preset, e + static_cast<uint32_t>(p));
    }

    std::atomic<bool> done{false};
    std::vector<std::thread> feeders;
    for (int port = 0; port < kMidiFeeders; ++port) {
      feeders.emplace_back([&engine, &done, port] {
        for (uint32_t n = 0; !done; ++n) {
          bool handled = false;
          bool swallow = false;
          // The status byte 90 is lowest, then the note, then the velocity 60. With n = 1 the
          // message is 0x604190, the bytes 90 41 60 that the default case of MakeEntry spells out.
          engine.MidiShortIn(port, 0x600090 | ((0x40 + n % 3) << 8), handled, swallow);
        }
      });
    }
    feeders.emplace_back([&engine, &done] {
      while (!done)
        engine.TimerFired(static_cast<int32_t>(1));
    });

    // At least the run time, and on a loaded machine until MIDI has gone out, activity has
    // been reported and the dispatcher and the main thread have each had a turn at the actions
    // (not forever: the checks below then fail).
    const auto start = std::chrono::steady_clock::now();
    auto allHappened = [&] {
      return midiOut.Short.load() > 0 && reports.load() > 0 &&
             TProbeAction::RunsAtLevel[1] > dispatcherRunsBefore &&
             TProbeAction::RunsAtLevel[3] > mainRunsBefore;
    };
    for (auto now = start;
         now < start + kRunTime || (!allHappened() && now < start + test::kPatience);
         now = std::chrono::steady_clock::now()) {
      loop.ServePending();
      ChangeProject(engine, random);
    }
    done = true;
    // The feeders hold the engine by reference, so they must end before the block destroys it.
    for (std::thread& feeder : feeders)
      feeder.join();
  }
  EXPECT_EQ(TProbeAction::Live, liveBefore) << "every entry released exactly once";
  EXPECT_GT(midiOut.Short.load(), 0);
  EXPECT_GT(reports.load(), 0);
  EXPECT_GT(TProbeAction::RunsAtLevel[1], dispatcherRunsBefore);
  EXPECT_GT(TProbeAction::RunsAtLevel[3], mainRunsBefore);
}

}  // namespace
}  // namespace korvane
