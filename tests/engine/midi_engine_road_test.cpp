/*
 * Puts messages in at an input port and reads back what was sent at an output port, with the
 * engine and the router wired between them. The matching entry and the route share "Synth", so an
 * exact list of sent messages shows which of the two paths a message took. The activity flags the
 * engine reports are gathered beside it and tell the same story from the engine's side.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string_view>
#include <vector>

#include "base/activity_flags.h"
#include "base/main_thread.h"
#include "engine/action_registry.h"
#include "engine/engine_midi_wiring.h"
#include "engine/trans_engine.h"
#include "engine/trans_list.h"
#include "midi/midi_manager_fixture.h"
#include "midi/midi_router.h"
#include "support/alloc_counter.h"
#include "support/sysex_cases.h"

namespace korvane {
namespace {

using test::MidiManagerTest;
using TBytes = std::vector<uint8_t>;

// The first byte of a message sits lowest, so 0x604190 leaves as 90 41 60.
constexpr uint32_t kMatchedNote = 0x604090;  // 90 40 60
constexpr uint32_t kOtherNote = 0x604190;

// One message's road as the program wires it: input port, manager, engine, then MIDI Thru.
// "Keys" is routed to "Synth"; an entry turns the note 90 40 60 into B0 01 01 for every open
// output.
class MidiRoad : public MidiManagerTest {
 protected:
  void SetUp() override {
    MidiManagerTest::SetUp();
    RegisterEngineActions();
    Make();
    // Flags are OR-ed together until TakeActivity swaps in 0, so each check sees the flags raised
    // since the previous one.
    engine.SetActivityHandler([this](void*, uint16_t flags) { activity.fetch_or(flags); });
    ConnectEngineToPorts(engine, *ports);

    TTransList& preset = engine.Project().NewPreset();
    preset.Active = true;
    TEntryRef entry = TEntryRef::Make("MID1904060", nullptr, "", "MID1B00101");
    entry->Name = "note to controller";
    ASSERT_GE(preset.Add(entry), 0);
    router.AddRoute(Bound("Keys", "Keys", kAliasMidiIn), Bound("Lead", "Synth", kAliasMidiOut));
    OpenIn("Keys");
    OpenOut("Synth");
  }
  // The ports close while the engine and the flags they report to still exist; both are members
  // here and go before the base fixture does.
  void TearDown() override {
    ports->CloseAllPorts();
    MidiManagerTest::TearDown();
  }

  uint16_t TakeActivity() { return activity.exchange(0); }

  TMainThreadLoop mainLoop;
  TTransEngine engine{mainLoop};
  std::atomic<uint16_t> activity{0};
};

TEST_F(MidiRoad, MatchedMessageIsTranslatedAndSwallowedOthersPassToMidiThru) {
  midi.InjectShort("Keys", kMatchedNote);
  EXPECT_EQ(midi.TakeSent("Synth"), (std::vector<TBytes>{{0xB0, 0x01, 0x01}}));
  // Compared as a whole, so a stray Thru flag on a swallowed message fails too.
  EXPECT_EQ(TakeActivity(), kActivityMidiIn | kActivityMatched | kActivityMidiOut);

  midi.InjectShort("Keys", kOtherNote);
  EXPECT_EQ(midi.TakeSent("Synth"), (std::vector<TBytes>{{0x90, 0x41, 0x60}}));
  EXPECT_EQ(TakeActivity(), kActivityMidiIn | kActivityThru);

  const TBytes sysex = {0xF0, 0x7D, 0x10, 0xF7};
  midi.Inject("Keys", sysex);
  EXPECT_EQ(midi.TakeSent("Synth"), (std::vector<TBytes>{sysex}));
}

// A system exclusive message leaves whole, from an entry as through MIDI Thru.
TEST_F(MidiRoad, SystemExclusiveLeavesWholeFromAnEntryAndThroughMidiThru) {
  TTransList& preset = *engine.Project().Get(0);
  for (const test::TSysexCase& c : test::SysexCases()) {
    SCOPED_TRACE(c.Outgoing);
    TEntryRef entry = TEntryRef::Make(test::kSysexNotePattern, nullptr, "", c.Outgoing);
    entry->Name = "note to sysex";
    const int index = preset.Add(entry);
    ASSERT_GE(index, 0);
    midi.InjectShort("Keys", test::kSysexNote);
    EXPECT_EQ(midi.TakeSent("Synth"), (std::vector<TBytes>{c.Bytes})) << "from an entry";
    // The next case adds its own entry for the same note; one left behind would still match it.
    preset.Delete(index);

    midi.Inject("Keys", c.Bytes);
    EXPECT_EQ(midi.TakeSent("Synth"), (std::vector<TBytes>{c.Bytes})) << "through MIDI Thru";
  }
}

TEST_F(MidiRoad, ShortMessagesAllocateNothingOnTheWholeRoad) {
  midi.InjectShort("Keys", kMatchedNote);  // warm up
  midi.InjectShort("Keys", kOtherNote);
  // Takes the warm-up messages away, so that the two counted at the end are the measured ones.
  midi.TakeSent("Synth");
  size_t allocations = 0;
  {
    test::TAllocationCounter counter;
    midi.InjectShort("Keys", kMatchedNote);
    midi.InjectShort("Keys", kOtherNote);
    // Read before the counter goes and before the checks, which may allocate themselves.
    allocations = counter.Count();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(midi.TakeSent("Synth").size(), 2u);
}

}  // namespace
}  // namespace korvane
