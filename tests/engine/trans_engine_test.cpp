/*
 * Drives a whole engine from the outside: MIDI messages, hand-built events and timer firings go
 * in, and the tests look at what reached the fake MIDI output, the probe log, the activity flags
 * and the error list. Each test fills presets with entries written in their text form or with
 * probe entries that record their name, thread and first local. Some actions run inside the call
 * that delivers the event, others wait in the dispatcher's queue, so tests of queued actions wait
 * on the probe log or serve the main loop. Locking the project holds the queue back, which makes
 * its content predictable.
 */
#include "engine/trans_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/activity_flags.h"
#include "base/main_thread.h"
#include "engine/action_registry.h"
#include "engine/timer_action.h"
#include "engine/trans_list.h"
#include "engine_test_support.h"
#include "manual_timers.h"
#include "support/alloc_counter.h"
#include "support/fake_midi_send_target.h"

namespace korvane {
namespace {

using test::MakeProbeEntry;
using test::TProbeAction;
using test::TProbeLog;
using Strings = std::vector<std::string>;

// The status byte sits lowest, so text patterns read in the opposite order: "MID1904060" matches
// 0x604090, and an outgoing "MID1B00101" shows up in Sent() as "0101B0".
constexpr uint32_t kNoteOn = 0x604090;  // 90 40 60
constexpr uint32_t kOtherNote = 0x604190;

class Engine : public ::testing::Test {
 protected:
  // The handlers write to atomic or locked members because the engine also reports from the
  // dispatcher's thread, not just from the thread that sends the MIDI message.
  Engine() {
    RegisterEngineActions();
    engine.Context().MidiOut = &midiOut;
    engine.SetActivityHandler([this](void*, uint16_t flags) { lastFlags = flags; });
    engine.SetErrorOutput([this](const std::string& message) {
      std::lock_guard lock(errorsLock);
      errors.push_back(message);
    });
  }

  TTransList& AddPreset(bool active = true) {
    TTransList& preset = engine.Project().NewPreset();
    preset.Active = active;
    return preset;
  }

  // Returns void because ASSERT_GE needs that. The entry gets a name since a preset refuses
  // unnamed entries with -1; a failed assertion leaves this helper but not the calling test.
  static void Add(TTransList& preset, std::string_view incoming, std::string_view options,
                  std::string_view outgoing) {
    TEntryRef entry = TEntryRef::Make(incoming, nullptr, options, outgoing);
    entry->Name = "entry";
    ASSERT_GE(preset.Add(entry), 0);
  }

  // Whether the message was swallowed.
  bool Midi(uint32_t message) {
    // Both flags start false, so a true value afterwards must come from the engine.
    bool handled = false;
    bool swallow = false;
    engine.MidiShortIn(0, message, handled, swallow);
    EXPECT_TRUE(handled);
    return swallow;
  }

  Strings Sent() const {
    Strings sent;
    for (const auto& item : midiOut.Sent) {
      // Six hex digits and the terminator fit in the eight bytes, enough for a three-byte message.
      char text[8];
      std::snprintf(text, sizeof text, "%06X", item.Message);
      sent.emplace_back(text);
    }
    return sent;
  }

  Strings Errors() {
    std::lock_guard lock(errorsLock);
    return errors;
  }

  TMainThreadLoop loop;
  test::TFakeMidiSendTarget midiOut;
  TProbeLog probes;
  std::atomic<uint16_t> lastFlags{0};
  std::mutex errorsLock;
  Strings errors;
  // Declared last and therefore destroyed first: the loop, the fake output, the probe log and the
  // error list must outlive the engine that refers to them.
  TTransEngine engine{loop};
};

TEST_F(Engine, PresetsMatchInOrderUntilAnEntryStops) {
  // Both rounds share one engine, so the sent messages and the project are cleared first. The
  // inactive preset in the middle must stay silent in either round.
  for (bool stop : {false, true}) {
    midiOut.Sent.clear();
    engine.Project().Clear();
    Add(AddPreset(), "MID1904060", stop ? "Stop01" : "", "MID1B00101");
    Add(AddPreset(false), "MID1904060", "", "MID1B00303");
    Add(AddPreset(), "MID1904060", "", "MID1B00202");
    EXPECT_TRUE(Midi(kNoteOn));
    EXPECT_EQ(Sent(), stop ? Strings{"0101B0"} : Strings({"0101B0", "0202B0"})) << stop;
  }
}

TEST_F(Engine, RulesSkippingTheOutgoingActionDoNotStopTheWalk) {
  TTransList& preset = AddPreset();
  // The noexecute rule cancels this entry's output and with it the effect of Stop01, so the second
  // entry still gets the message, sets gb and sends 0202B0.
  Add(preset, "MID1904060", "Stop01StMa00000001noexecute", "MID1B00101");
  Add(preset, "MID1904060", "StMa00000001gb=5", "MID1B00202");
  EXPECT_TRUE(Midi(kNoteOn));
  EXPECT_EQ(Sent(), Strings{"0202B0"});
  EXPECT_EQ(engine.Context().Globals.Get(1), 5) << "ga is globals index 0, gb index 1";
}

TEST_F(Engine, WhileProcessingIsDisabledOnlyRulesAndEnableActionsRun) {
  TTransList& preset = AddPreset();
  // The rule still counts ga from 0 to 1 while the entry's MIDI output is withheld, and the
  // message is swallowed all the same.
  Add(preset, "MID1904060", "StMa00000001ga=ga+1", "MID1B00101");
  preset.Add(MakeProbeEntry(kKindMidi, kKindEnable, 0, "enable", &probes));
  preset.Add(MakeProbeEntry(kKindMidi, kKindNone, 0, "other", &probes));
  engine.Context().SetProcessingEnabled(false);
  // The switch is an event of its own, reported from the dispatcher's thread.
  std::atomic<uint16_t> midiFlags{0};
  // Filtering on the MIDI bit keeps the report of the switch event, which may arrive at any
  // moment, from overwriting the flags under test.
  engine.SetActivityHandler([&](void*, uint16_t flags) {
    if ((flags & kActivityMidiIn) != 0) midiFlags = flags;
  });

  EXPECT_TRUE(Midi(kNoteOn));
  EXPECT_TRUE(midiOut.Sent.empty());
  EXPECT_EQ(engine.Context().Globals.Get(0), 1);
  EXPECT_EQ(probes.Names(), Strings{"enable"});
  // The enable probe accounts for the other-output bit; the MIDI-output bit is absent because
  // nothing was sent.
  EXPECT_EQ(midiFlags, kActivityMidiIn | kActivityMatched | kActivityOtherOut);
}

TEST_F(Engine, TheLastMatchingEntryDecidesWhetherTheMessagePassesThru) {
  struct TCase {
    std::vector<bool> OutputOriginal;  // one matching entry each
    bool Swallowed;
  };
  // Only the last match counts: {true, false} ends on an entry without OutO01, so the message is
  // swallowed, while {false, true} lets it pass. With no match it passes too.
  const TCase cases[] = {
      {{}, false}, {{false}, true}, {{true}, false}, {{false, true}, false}, {{true, false}, true},
  };
  for (const TCase& c : cases) {
    engine.Project().Clear();
    TTransList& preset = AddPreset();
    // This entry waits for a different status byte, so it does not match and must not influence
    // the result.
    Add(preset, "MID1B00101", "", "None");
    for (bool original : c.OutputOriginal)
      Add(preset, "MID19040pp", original ? "OutO01" : "", "None");
    EXPECT_EQ(Midi(kNoteOn), c.Swallowed) << c.OutputOriginal.size();
  }
}

TEST_F(Engine, ActivityWordOfMidiInput) {
  Add(AddPreset(), "MID1904060", "", "MID1B00101");
  struct TCase {
    uint32_t Message;
    bool Running;
    uint16_t Flags;
  };
  // When the engine is not running, a note still reports MIDI input but no match, and a clock byte
  // reports 0.
  const TCase cases[] = {
      {kNoteOn, true, kActivityMidiIn | kActivityMatched | kActivityMidiOut},
      {kOtherNote, true, kActivityMidiIn},
      {0xF8, true, kActivityMidiIn | kActivityMidiClock},
      {0xFE, true, kActivityMidiIn | kActivityActiveSensing},
      {kNoteOn, false, kActivityMidiIn},
      {0xF8, false, 0},
  };
  for (const TCase& c : cases) {
    engine.Running = c.Running;
    // No case expects 0xFFFF, so the value proves that the handler was called, even where the
    // reported word is 0.
    lastFlags = 0xFFFF;
    Midi(c.Message);
    EXPECT_EQ(lastFlags, c.Flags) << std::hex << c.Message << " running " << c.Running;
  }
}

TEST_F(Engine, PanicLetsEveryMessagePassUntilResumed) {
  Add(AddPreset(), "MID1904060", "", "MID1B00101");
  // A stopped engine neither matches nor swallows; setting Running back is enough to make the same
  // entry work again.
  engine.Running = false;
  EXPECT_FALSE(Midi(kNoteOn));
  EXPECT_TRUE(midiOut.Sent.empty());
  engine.Running = true;
  EXPECT_TRUE(Midi(kNoteOn));
  EXPECT_EQ(Sent(), Strings{"0101B0"});
}

TEST_F(Engine, MessagesWithoutBytesAreNotProcessed) {
  // The pattern fits the bytes of the message 0x40, so silence below means the message was turned
  // away before matching.
  Add(AddPreset(), "MID1400000", "", "MID1B00101");
  lastFlags = 0xFFFF;
  EXPECT_FALSE(Midi(0x40)) << "a data byte has no length";
  bool handled = false;
  bool swallow = false;
  // An empty long message is still marked handled, though it produces no activity report.
  engine.MidiLongIn(0, nullptr, 0, handled, swallow);
  EXPECT_TRUE(handled);
  EXPECT_EQ(lastFlags, 0xFFFF) << "nothing reported";
  EXPECT_TRUE(midiOut.Sent.empty());
}

TEST_F(Engine, DivisionByZeroEndsTheWholeEvent) {
  TTransList& first = AddPreset();
  // ga is 0 at first, so pp/ga fails for the first note. After Set(0, 2) the same rule yields 96 /
  // 2 = 48 and all three matching entries send.
  Add(first, "MID19040pp", "StMa00000001qq=pp/ga", "MID1B00101");
  Add(first, "MID19040pp", "", "MID1B00202");
  Add(AddPreset(), "MID1904060", "", "MID1B00303");
  Add(AddPreset(), "MID1904160", "", "MID1B00404");

  // The aborted event still counts as swallowed, because its message had matched an entry.
  EXPECT_TRUE(Midi(kNoteOn));
  EXPECT_TRUE(midiOut.Sent.empty()) << "no later entry or preset sees the event";
  EXPECT_TRUE(Midi(kOtherNote));
  EXPECT_EQ(Sent(), Strings{"0404B0"}) << "the next event is processed";
  engine.Context().Globals.Set(0, 2);
  midiOut.Sent.clear();
  Midi(kNoteOn);
  EXPECT_EQ(Sent(), Strings({"0101B0", "0202B0", "0303B0"}));
}

// Activation changes are delivered as events to the active presets, in project order. The one
// being switched off is included although its state has changed, while b, inactive throughout,
// sees nothing of the first change.
TEST_F(Engine, ADeactivatedPresetSeesItsOwnDeactivation) {
  TTransList& a = AddPreset(true);
  TTransList& b = AddPreset(false);
  TTransList& c = AddPreset(true);
  a.Add(MakeProbeEntry(kKindPresetChange, kKindNone, 0, "a", &probes));
  b.Add(MakeProbeEntry(kKindPresetChange, kKindNone, 0, "b", &probes));
  c.Add(MakeProbeEntry(kKindPresetChange, kKindNone, 0, "c", &probes));

  a.SetActive(false);
  EXPECT_EQ(probes.Names(), Strings({"a", "c"}));
  EXPECT_EQ(probes.Runs()[0].FirstLocal, 0) << "Param 0: deactivated";
  EXPECT_EQ(lastFlags, kActivityOtherIn | kActivityMatched | kActivityOtherOut);

  // Now a is inactive and stays out, so the new runs are b and c, at indexes 2 and 3 of the log.
  b.SetActive(true);
  EXPECT_EQ(probes.Names(), Strings({"a", "c", "b", "c"}));
  EXPECT_EQ(probes.Runs()[2].FirstLocal, 1) << "Param 1: activated";
}

TEST_F(Engine, ThreadOfAnOutgoingActionFollowsItsLevelAndTheEventSource) {
  const std::thread::id main = std::this_thread::get_id();
  TTransList& preset = AddPreset();
  // Every level gets one entry per event kind, so a MIDI event and a keystroke event each start
  // four actions.
  for (int level = 0; level <= 3; ++level) {
    std::string name = "L" + std::to_string(level);
    preset.Add(MakeProbeEntry(kKindMidi, kKindNone, level, "midi " + name, &probes));
    preset.Add(MakeProbeEntry(kKindKeystroke, kKindNone, level, "key " + name, &probes));
  }
  auto runOf = [&](const std::string& name) {
    for (const test::TProbeRun& run : probes.Runs()) {
      if (run.Name == name) return run;
    }
    ADD_FAILURE() << name << " did not run";
    return test::TProbeRun{};
  };
  // Levels 2 and 3 need the main thread, which is this one, so the loop must be served while
  // waiting. The exact count afterwards catches an action that ran twice.
  auto serveUntil = [&](size_t count) {
    test::ServeUntil(loop, [&] { return probes.Count() >= count; });
    ASSERT_EQ(probes.Count(), count);
  };

  engine.LockProject();  // holds the queued ones back
  Midi(kNoteOn);
  EXPECT_EQ(probes.Names(), Strings{"midi L0"}) << "only level 0 runs at once";
  engine.UnlockProject();
  serveUntil(4);
  EXPECT_EQ(runOf("midi L0").Thread, main);
  EXPECT_NE(runOf("midi L1").Thread, main) << "the dispatcher's thread";
  EXPECT_EQ(runOf("midi L2").Thread, main);
  EXPECT_EQ(runOf("midi L3").Thread, main);

  TTransEventRec key;
  key.Kind = kKindKeystroke;
  // The source level decides how much runs at once: 4 earlier runs plus key levels 0, 1 and 2 make
  // 7, and level 3 brings the count to 8.
  key.SourceLevel = 2;
  engine.ProcessEventAndReport(key);
  EXPECT_EQ(probes.Count(), 7u) << "levels 0 to 2 run at once on the main thread";
  serveUntil(8);
  EXPECT_EQ(runOf("key L3").Thread, main) << "level 3 still goes through the queue";
}

TEST_F(Engine, QueuedActionsGetTheLocalsOfTheirEvent) {
  TTransList& preset = AddPreset();
  preset.Add(MakeProbeEntry(kKindMidi, kKindNone, 1, "queued", &probes));
  // Three events queue the same entry, each with its own port as first local. If the queue kept
  // one shared set of locals, the ports would not come out as 1, 2, 3.
  for (int port = 1; port <= 3; ++port) {
    bool handled = false;
    bool swallow = false;
    engine.MidiShortIn(port, kNoteOn, handled, swallow);
  }
  ASSERT_TRUE(probes.WaitFor(3));
  std::vector<int32_t> ports;
  for (const test::TProbeRun& run : probes.Runs())
    ports.push_back(run.FirstLocal);
  EXPECT_EQ(ports, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(Engine, TheTwoHundredAndFirstQueuedActionIsDropped) {
  AddPreset().Add(MakeProbeEntry(kKindMidi, kKindNone, 1, "queued", &probes));
  // Holding the project keeps the dispatcher from taking anything out of the queue.
  engine.LockProject();
  // One message more than the queue holds: the last action is refused with a single error and the
  // queued ones stay untouched.
  for (int i = 0; i < TRuntimeDispatcher::kQueueSize + 1; ++i)
    Midi(kNoteOn);
  EXPECT_EQ(engine.Dispatcher().Count(), TRuntimeDispatcher::kQueueSize);
  EXPECT_EQ(Errors(), Strings{"Message queue is full!"});
  engine.UnlockProject();
  ASSERT_TRUE(probes.WaitFor(TRuntimeDispatcher::kQueueSize));
  // A further message after draining shows that the queue accepts actions again; the error count
  // stays at 1.
  Midi(kNoteOn);
  ASSERT_TRUE(probes.WaitFor(TRuntimeDispatcher::kQueueSize + 1));
  EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(Engine, AnEntryDeletedWhileItsActionWaitsLivesUntilTheActionRan) {
  // One probe entry owns two counted actions, incoming and outgoing, hence the before + 2 below.
  const int before = TProbeAction::Live;
  TTransList& preset = AddPreset();
  preset.Add(MakeProbeEntry(kKindMidi, kKindNone, 1, "queued", &probes));
  engine.LockProject();
  Midi(kNoteOn);
  // The entry leaves its preset and the preset leaves the project while the action is still
  // queued, so the queue's reference is the last one.
  preset.Delete(0);
  ASSERT_TRUE(engine.Project().DeletePreset(0));
  EXPECT_EQ(TProbeAction::Live, before + 2) << "the queue holds the entry";
  engine.UnlockProject();

  ASSERT_TRUE(probes.WaitFor(1));
  // The probe logs its run before the dispatcher lets go of the entry, so the release has to be
  // waited for separately.
  EXPECT_TRUE(test::WaitUntil([&] { return TProbeAction::Live == before; }))
      << "released once the action ran";
  EXPECT_EQ(probes.Count(), 1u);
}

TEST_F(Engine, SpecialEventsGoThroughTheQueue) {
  // An enable action runs even while processing is disabled.
  AddPreset().Add(MakeProbeEntry(kKindEnable, kKindEnable, 0, "special", &probes));
  engine.Context().SetProcessingEnabled(false);
  engine.Context().SetProcessingEnabled(true);
  engine.Project().Start();
  ASSERT_TRUE(probes.WaitFor(3));
  std::vector<int32_t> params;
  for (const test::TProbeRun& run : probes.Runs()) {
    EXPECT_NE(run.Thread, std::this_thread::get_id());
    params.push_back(run.FirstLocal);
  }
  EXPECT_EQ(params, (std::vector<int32_t>{0, 1, 2})) << "disabled, enabled, project opened";
}

TEST_F(Engine, PresetCommandsReachTheProject) {
  AddPreset(false).Name = "first";
  AddPreset(false).Name = "second";
  // The command names its target, and the preset with the other name must stay inactive.
  engine.Context().PresetCommandHandler(nullptr, 2, 0, "second");
  EXPECT_FALSE(engine.Project().Get(0)->Active);
  EXPECT_TRUE(engine.Project().Get(1)->Active);
}

TEST_F(Engine, OnEventSeesEveryProcessedEvent) {
  std::vector<int> kinds;
  engine.SetOnEvent([&](TTransEngine& sender, const TTransEventRec& event) {
    EXPECT_EQ(&sender, &engine);
    kinds.push_back(event.Kind);
  });
  Midi(kNoteOn);
  // AddPreset writes the Active field directly, which raises no event; SetActive raises the one
  // preset change expected below.
  AddPreset(false).SetActive(true);
  // Thru traffic reports its activity flag but is not an event, so the list of kinds does not
  // grow.
  engine.ThruSent();
  EXPECT_EQ(kinds, (std::vector<int>{kKindMidi, kKindPresetChange}));
  EXPECT_EQ(lastFlags, kActivityThru);
}

TEST_F(Engine, TimerFiringsBecomeTimerEventsUntilTheProjectStarts) {
  // Declared before the engine that uses its manager, so it is destroyed after it.
  test::TManualTimers timers;
  TTransEngine timed(loop, &timers.Manager());
  timed.Context().MidiOut = &midiOut;
  TTransList& preset = timed.Project().NewPreset();
  preset.Active = true;
  Add(preset, "Tim0TimT0005blink", "", "MID1B00101");
  uint16_t flags = 0;
  timed.SetActivityHandler([&](void*, uint16_t reported) { flags = reported; });

  // The start action belongs to no entry and is run by hand with an empty execution record; its
  // firings still reach the engine under the name "blink".
  TTransTimerAction start(false);
  start.LoadFromString("Tim0TimS0005blink0:10:20");
  TTransExecRec bare;
  start.ExecuteOutgoing(bare);
  timers.Run(40);
  EXPECT_EQ(Sent(), Strings({"0101B0", "0101B0"}));
  EXPECT_EQ(flags, kActivityTimerIn | kActivityMatched | kActivityMidiOut);

  timed.Project().Start();
  // Time moves well past further firings, so an unchanged count of 2 shows that the timer is gone.
  timers.Run(100);
  EXPECT_EQ(midiOut.Sent.size(), 2u) << "starting a project stops the timers";
}

TEST_F(Engine, ShortMidiPathAllocatesNothing) {
  TTransList& preset = AddPreset();
  for (int i = 0; i < 10; ++i)
    Add(preset, "MID1B0pp7F", "", "MID1B00101");
  // The ten entries before this one expect status B0 and fail to match. Here pp is captured as
  // 0x40, raised to 0x41, left alone by the limit of 100, and sent as 80 41 40, which reads
  // "404180".
  Add(preset, "MID190pp60", "StMa00000003pp=pp+1if(pp>100)pp=100ga=pp", "MID180pp40");
  int reports = 0;
  engine.SetActivityHandler([&](void*, uint16_t) { ++reports; });
  // One message goes through before counting starts, so first-time allocations do not spoil the
  // result. It also explains 21 reports for 20 counted messages.
  Midi(kNoteOn);
  midiOut.Sent.clear();

  test::TAllocationCounter allocations;
  for (int i = 0; i < 20; ++i)
    Midi(kNoteOn);
  EXPECT_EQ(allocations.Count(), 0u);
  EXPECT_EQ(midiOut.Sent.size(), 20u);
  EXPECT_EQ(Sent().back(), "404180");
  EXPECT_EQ(reports, 21);
}

}  // namespace
}  // namespace korvane
