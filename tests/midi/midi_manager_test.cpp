/*
 * Tests the MIDI manager against a loopback system whose devices can be added and removed at will.
 * Make scans the devices into entries; opening, closing, rescans and settings then act on those
 * entries, which keep their index while the devices behind them come and go. Aliases and routes
 * from the fixture's alias manager and router decide which outputs a message reaches. The tests
 * observe results through the fixture's logs, errors, change count and hook records, and through
 * what the loopback says was sent. Devices needed by the first scan must be added before Make.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/section_store.h"
#include "midi/midi_errors.h"
#include "midi/midi_router.h"
#include "midi/virtual_midi_ports.h"
#include "midi/virtual_port_source.h"
#include "midi_manager_fixture.h"
#include "platform/loopback/in_process_virtual_bus.h"
#include "support/alloc_counter.h"

namespace korvane {
namespace {

using test::kIn;
using test::kOut;
using test::MidiManagerTest;
using TBytes = std::vector<uint8_t>;
using TStrings = std::vector<std::string>;

// The status byte is the lowest one, so this goes out as 90 3C 40: a Note On for note 60 with
// velocity 64 on the first channel.
constexpr uint32_t kNoteOn = 0x403C90;

// Make alone is enough to fill the entries, as no test step asks for a rescan here. Inputs and
// outputs are numbered and searched apart, so "Pads" is found as input 1 but not as an output, and
// the search ignores case.
TEST_F(MidiManagerTest, FirstScanMakesAPresentClosedEntryPerDevice) {
  Make();
  EXPECT_TRUE(ports->Scanned());
  ASSERT_EQ(ports->GetPortCount(true), 2);
  ASSERT_EQ(ports->GetPortCount(false), 2);
  TMMMidiIn& pads = *ports->GetInput(1);
  EXPECT_EQ(pads.Name, "Pads");
  EXPECT_EQ(pads.Index, 1);
  EXPECT_TRUE(pads.Present);
  EXPECT_FALSE(pads.PendingOpen);
  EXPECT_FALSE(pads.IsVirtual);
  EXPECT_TRUE(pads.IsInputEntry());
  EXPECT_EQ(pads.GetPort().GetKindName(), "MIDI In");
  EXPECT_EQ(pads.GetPort().PortIndex, 1);
  EXPECT_EQ(pads.GetPort().Owner, &pads);
  EXPECT_FALSE(pads.GetPort().CheckFeedback) << "the manager's flag starts off";
  EXPECT_FALSE(pads.GetPort().IsOpen());
  EXPECT_EQ(ports->GetOutput(0)->Name, "Synth");
  EXPECT_EQ(ports->GetEntry(-1, true), nullptr);
  EXPECT_EQ(ports->GetEntry(2, false), nullptr);
  EXPECT_EQ(ports->FindEntry("PADS", true), 1);
  EXPECT_EQ(ports->FindEntry("Pads", false), -1);
}

// The third argument allows adding and the fourth asks for a virtual entry. Name, direction and
// the virtual flag together identify an entry, which is why a virtual "Keys" gets index 3 beside
// the plain one at 0. An empty name is refused even when adding is allowed.
TEST_F(MidiManagerTest, FindOrAddEntryMatchesByNameAndKindAndAppendsNamedEntries) {
  Make();
  EXPECT_EQ(ports->FindOrAddEntry("keys", true, false, false), 0);
  EXPECT_EQ(ports->FindOrAddEntry("Keys", true, false, true), -1) << "not a virtual entry";
  EXPECT_EQ(ports->FindOrAddEntry("Gone", true, false, false), -1);
  EXPECT_EQ(ports->FindOrAddEntry("", true, true, false), -1);
  ASSERT_EQ(ports->FindOrAddEntry("Gone", true, true, false), 2);
  TMMMidiIn& gone = *ports->GetInput(2);
  EXPECT_FALSE(gone.Present);
  EXPECT_EQ(gone.GetPort().GetKindName(), "Dummy MIDI In");
  EXPECT_EQ(gone.GetPort().DisplayName(), "Gone");
  EXPECT_EQ(ports->FindOrAddEntry("Keys", true, true, true), 3) << "virtual and not are apart";
}

// Opening an input also starts it, so the injected note arrives at once, under entry index 1.
TEST_F(MidiManagerTest, OpeningAndClosingLogEachStepAndStartTheInput) {
  Make();
  HookEngine();
  OpenIn("Pads");
  OpenOut("Drums");
  EXPECT_TRUE(InEntry("Pads").Port().IsStarted());
  EXPECT_TRUE(OutEntry("Drums").GetPort().IsOpen());
  midi.InjectShort("Pads", kNoteOn);
  EXPECT_EQ(seen, (std::vector<int32_t>{1}));

  ports->CloseAllPorts();
  // Inputs close before outputs, and ports that were not open, here Keys and Synth, leave no log
  // line.
  EXPECT_EQ(logs, (TStrings{"Opened MIDI IN: Pads", "Opened MIDI OUT: Drums",
                            "Closing MIDI IN: Pads ...", "Closed MIDI IN: Pads",
                            "Closing MIDI OUT: Drums ...", "Closed MIDI OUT: Drums"}));
  EXPECT_FALSE(InEntry("Pads").GetPort().IsOpen());
  EXPECT_TRUE(errors.empty());
}

// Each case runs twice. Without raising, the error goes to OnPortError with index -1, because no
// entry exists to blame; with raising, an EMidiError carries the same text behind a direction
// prefix.
TEST_F(MidiManagerTest, IllegalIndexesAreReportedWithEntryIndexMinusOne) {
  Make();
  const struct {
    bool Open;
    bool IsInput;
    int Index;
    const char* Text;
  } cases[] = {
      {true, true, 5, "Internal error: illegal MIDI In device ID: 5"},
      {true, false, -1, "Internal error: illegal MIDI Out device ID: -1"},
      {false, true, 2, "Internal error: illegal MIDI In device ID: 2"},
      {false, false, 9, "Internal error: illegal MIDI Out device ID: 9"},
  };
  for (const auto& c : cases) {
    errors.clear();
    const auto run = [&](bool raise) {
      if (c.Open) {
        ports->OpenPort(c.Index, c.IsInput, raise);
      } else {
        ports->ClosePort(c.Index, c.IsInput, raise);
      }
    };
    run(false);
    EXPECT_EQ(errors, (std::vector<std::pair<int32_t, std::string>>{{-1, c.Text}})) << c.Text;
    try {
      run(true);
      ADD_FAILURE() << "not raised: " << c.Text;
    } catch (const EMidiError& error) {
      EXPECT_EQ(error.what(), std::string(c.IsInput ? "MIDI IN: " : "MIDI OUT: ") + c.Text);
    }
  }
}

// The entry still counts as present because no rescan has run since the removal, so the open is
// really tried and fails. A pending mark set beforehand must survive this, or a later rescan would
// no longer try the port.
TEST_F(MidiManagerTest, FailedOpenIsReportedKeptInLastErrorAndLeavesThePortClosed) {
  Make();
  midi.RemoveDevice(kIn, "Keys");  // gone, but no rescan has seen it yet
  InEntry("Keys").PendingOpen = true;
  ports->OpenPort(InIndex("Keys"), true, false);
  const std::string text = "Cannot open MIDI input device \"Keys\":\r\nThe device is not present.";
  EXPECT_EQ(errors, (std::vector<std::pair<int32_t, std::string>>{{0, text}}));
  EXPECT_EQ(InEntry("Keys").LastError, text);
  EXPECT_TRUE(InEntry("Keys").PendingOpen) << "it still wants to open";
  EXPECT_FALSE(InEntry("Keys").GetPort().IsOpen());
  EXPECT_THROW(ports->OpenPort(InIndex("Keys"), true, true), EMidiInputError);

  OpenOut("Synth");
  EXPECT_EQ(OutEntry("Synth").LastError, "") << "cleared by a good open";
}

// Raising is requested here, yet nothing is thrown or logged: a missing device counts as a wish to
// open later, not as an error.
TEST_F(MidiManagerTest, OpeningAnEntryWithoutDeviceOnlyMarksItPending) {
  Make();
  const int gone = ports->FindOrAddEntry("Gone", false, true, false);
  ports->OpenPort(gone, false, true);
  EXPECT_TRUE(ports->GetOutput(gone)->PendingOpen);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(logs.empty());
}

// DevicesChanged rescans at once and also starts a timer of 10000 ms for a second look. The first
// scan closes the ports but marks them pending, and that mark is what lets the timer's scan open
// them again.
TEST_F(MidiManagerTest, UnpluggedOpenPortClosesStaysPendingAndReopensWhenItReturns) {
  Make();
  HookEngine();
  OpenIn("Keys");
  OpenOut("Synth");
  logs.clear();

  midi.RemoveDevice(kIn, "Keys");
  midi.RemoveDevice(kOut, "Synth");
  ports->DevicesChanged();
  EXPECT_EQ(changes, 1);
  for (TMMMidiDev* entry :
       {static_cast<TMMMidiDev*>(&InEntry("Keys")), static_cast<TMMMidiDev*>(&OutEntry("Synth"))}) {
    EXPECT_FALSE(entry->Present) << entry->Name;
    EXPECT_TRUE(entry->PendingOpen) << entry->Name;
    EXPECT_FALSE(entry->GetPort().IsOpen()) << entry->Name;
    EXPECT_EQ(entry->GetPort().DeviceID, TMidiDeviceBase::kNoDevice) << entry->Name;
  }
  EXPECT_EQ(logs, (TStrings{"Closing MIDI IN: Keys ...", "Closed MIDI IN: Keys",
                            "Closing MIDI OUT: Synth ...", "Closed MIDI OUT: Synth"}));
  EXPECT_TRUE(timer->Running());
  EXPECT_EQ(timer->IntervalMs, 10000u);

  logs.clear();
  // The devices return in a new order: Keys now follows Pads in the listing, yet its entry keeps
  // index 0, which the hook record confirms below.
  midi.AddDevice(kOut, "Synth");
  midi.AddDevice(kIn, "Keys");
  ASSERT_TRUE(timer->Fire());  // the delayed, forced rescan
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(logs, (TStrings{"Opened MIDI IN: Keys", "Opened MIDI OUT: Synth"}));
  EXPECT_TRUE(InEntry("Keys").Present);
  EXPECT_FALSE(InEntry("Keys").PendingOpen);
  EXPECT_FALSE(timer->Running()) << "a delayed rescan does not start another";
  midi.InjectShort("Keys", kNoteOn);
  EXPECT_EQ(seen, (std::vector<int32_t>{0})) << "same entry, same index";
}

// A device unplugged and plugged in again between two rescans leaves the listing as it was and
// the open port reaching nothing: the rescan that the device-change news runs finds the lost
// link, closes the port and opens it again.
TEST_F(MidiManagerTest, APortWhoseDeviceCameBackUnderItsNameReopensAtTheNextRescan) {
  // Only the open ports are of interest here, as the names in the listing are the same before and
  // after. Comparing listings would therefore find nothing to do.
  Make();
  HookEngine();
  OpenIn("Pads");
  OpenOut("Drums");
  logs.clear();
  for (const auto& [direction, name] : {std::pair{kIn, "Pads"}, std::pair{kOut, "Drums"}}) {
    midi.RemoveDevice(direction, name);
    midi.AddDevice(direction, name);
  }
  EXPECT_FALSE(midi.InjectShort("Pads", kNoteOn)) << "the old link reaches nothing";

  ports->DevicesChanged();
  // Both lost ports are closed before either is reopened, and no "Closing ..." line appears,
  // unlike in a normal close.
  EXPECT_EQ(logs, (TStrings{"Closed MIDI IN: Pads", "Closed MIDI OUT: Drums",
                            "Opened MIDI IN: Pads", "Opened MIDI OUT: Drums"}));
  EXPECT_TRUE(midi.InjectShort("Pads", kNoteOn));
  EXPECT_EQ(seen, (std::vector<int32_t>{InIndex("Pads")}));
  EXPECT_TRUE(ports->SendToAllOutputs(kNoteOn));
  EXPECT_EQ(midi.TakeSent("Drums").size(), 1u);
  EXPECT_EQ(ports->GetPortCount(true), 2);
}

// Closing by hand withdraws the wish to open, so even the forced rescan leaves the returned device
// closed. Saving writes only ports that are open or wanted, hence no Name0.
TEST_F(MidiManagerTest, PortClosedByTheUserIsNotReopenedNorSaved) {
  Make();
  OpenIn("Keys");
  ports->ClosePort(InIndex("Keys"), true, true);
  midi.RemoveDevice(kIn, "Keys");
  ports->Rescan(false, false);
  midi.AddDevice(kIn, "Keys");
  ports->Rescan(true, false);
  EXPECT_TRUE(InEntry("Keys").Present);
  EXPECT_FALSE(InEntry("Keys").GetPort().IsOpen());
  TMemorySectionStore ini;
  ports->SavePortSettings(ini);
  EXPECT_FALSE(ini.ValueExists("MIDI.in", "Name0"));
}

// Loading settings only marks the named entries as pending; the rescan opens them. It finds the
// same devices as before, so no listener is called and no delayed rescan starts, and the loaded
// names reuse the existing entries instead of adding more.
TEST_F(MidiManagerTest, UnforcedRescanOfAnUnchangedListingOpensPendingPortsOnly) {
  Make();
  TMemorySectionStore ini;
  ini.WriteString("MIDI.in", "Name0", "Pads");
  ini.WriteString("MIDI.out", "Name0", "Drums");
  ports->LoadPortSettings(ini);
  EXPECT_FALSE(InEntry("Pads").GetPort().IsOpen()) << "loading opens nothing";
  ports->Rescan(false, false);
  EXPECT_TRUE(InEntry("Pads").GetPort().IsOpen());
  EXPECT_TRUE(OutEntry("Drums").GetPort().IsOpen());
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(timer->Running());
  EXPECT_EQ(ports->GetPortCount(true), 2);
}

// With only the device counts compared, a device replaced by another between two scans left
// ports bound to the old indexes, and reopening took the wrong device.
TEST_F(MidiManagerTest, ListingChangedAtTheSameCountRebindsThePorts) {
  // Removing Keys moves Pads from device 1 to device 0, while its entry stays where it was. With
  // the old number kept, the close and reopen below would take Knobs, which now holds position 1.
  Make();
  HookEngine();
  OpenIn("Pads");
  midi.RemoveDevice(kIn, "Keys");
  midi.AddDevice(kIn, "Knobs");  // the listing is now Pads, Knobs
  ports->Rescan(false, false);
  EXPECT_FALSE(InEntry("Keys").Present);
  EXPECT_TRUE(InEntry("Knobs").Present);
  EXPECT_EQ(InEntry("Pads").GetPort().DeviceID, 0);
  ports->ClosePort(InIndex("Pads"), true, true);
  OpenIn("Pads");
  midi.InjectShort("Pads", kNoteOn);
  EXPECT_FALSE(midi.InjectShort("Knobs", kNoteOn)) << "Knobs was not opened";
  EXPECT_EQ(seen, (std::vector<int32_t>{InIndex("Pads")}));
}

// Since entries are looked up without regard to case, "KEYS" would be hidden behind "Keys" if it
// kept its plain name. The number makes it reachable, and the entry still opens the device with
// the exact spelling. The device is added before Make so that the first scan sees it.
TEST_F(MidiManagerTest, NamesEqualButForCaseAreNumberedAndOpenTheirOwnDevice) {
  midi.AddDevice(kIn, "KEYS");
  Make();
  HookEngine();
  ASSERT_EQ(ports->GetPortCount(true), 3);
  EXPECT_EQ(ports->GetInput(2)->Name, "KEYS (2)");
  OpenIn("KEYS (2)");
  EXPECT_FALSE(midi.InjectShort("Keys", kNoteOn));
  EXPECT_TRUE(midi.InjectShort("KEYS", kNoteOn));
  EXPECT_EQ(seen, (std::vector<int32_t>{2}));
}

// Lists no virtual port objects, only the plain names of this program's virtual ports.
class TVirtualNames final : public TVirtualPortSource {
 public:
  // Only the input listing records the owner, so one scan adds one item to Owners and the test can
  // count scans by its size.
  void EnumerateInputs(std::string_view owner, TMidiInputList& list) override {
    Owners.emplace_back(owner);
    list.clear();
  }
  void EnumerateOutputs(std::string_view, TMidiOutputList& list) override { list.clear(); }
  // The two directions return different names, so a test can tell whether a device was compared
  // with the right side.
  std::vector<std::string> PortNames(bool inputs, std::string_view) override {
    return inputs ? std::vector<std::string>{"Korvane 2"} : std::vector<std::string>{"Korvane 1"};
  }
  TStrings Owners;
};

// A virtual output of this program shows up as a system input, and the reverse, so names are
// compared crosswise: input "2- Korvane 1" matches the virtual output "Korvane 1" and is skipped,
// while output "Korvane 1" stays. The match looks past a leading "2- " and blanks around the name.
TEST_F(MidiManagerTest, SystemDevicesThatAreThisProgramsVirtualPortsAreSkipped) {
  midi.AddDevice(kIn, "2- Korvane 1");
  midi.AddDevice(kIn, "Korvane 2");  // the name of a virtual input: another program's output
  midi.AddDevice(kOut, " Korvane 2 ");
  midi.AddDevice(kOut, "Korvane 1");
  TVirtualNames virtualPorts;
  Make(&virtualPorts);
  EXPECT_EQ(virtualPorts.Owners, (TStrings{"Velk's Korvane"}));
  EXPECT_EQ(InIndex("2- Korvane 1"), -1);
  EXPECT_GE(InIndex("Korvane 2"), 0);
  EXPECT_EQ(OutIndex(" Korvane 2 "), -1);
  EXPECT_GE(OutIndex("Korvane 1"), 0);

  ports->SetVirtualOwner("Velk's Korvane");
  EXPECT_EQ(virtualPorts.Owners.size(), 1u) << "same owner: no rescan";
  ports->SetVirtualOwner("Other");
  EXPECT_EQ(virtualPorts.Owners, (TStrings{"Velk's Korvane", "Other"}));
  EXPECT_EQ(ports->VirtualOwner(), "Other");
}

// This program's virtual ports on an in-process bus.
class MidiManagerVirtualTest : public MidiManagerTest {
 protected:
  // The bus must be declared before the source, which is built from it. Both are destroyed before
  // the members of the base fixture, so the manager has to be gone by then; the base TearDown sees
  // to that by resetting it.
  TInProcessVirtualBus bus;
  TBusVirtualPortSource source{bus};
};

// The entries' virtual ports once kept the owner they were listed for: rebound to the new
// owner's ports of the same names, they refused to open them.
TEST_F(MidiManagerVirtualTest, EntriesTakeTheNewOwnersPortsOfTheirNames) {
  // Each owner gets a write port and then a read port, so the bus numbers are 0 and 1 for the
  // first owner, 2 and 3 for "Other". Read ports appear as inputs and write ports as outputs,
  // which gives the device numbers 1, then 3 and 2 below. The fixture's owner "Velk's Korvane"
  // matches identifiers that start with "VelksKorvane".
  for (const char* owner : {"VelksKorvane", "Other"}) {
    bus.AddPort({TVirtualPortKind::Write, std::string(owner) + "0000", "Shared", ""});
    bus.AddPort({TVirtualPortKind::Read, std::string(owner) + "0001", "", "Shared"});
  }
  Make(&source);
  const int in = InIndex("Shared Virtual In");
  const int out = OutIndex("Shared Virtual Out");
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  EXPECT_EQ(ports->GetInput(in)->GetPort().DeviceID, 1);
  ports->SetVirtualOwner("Other");
  EXPECT_EQ(ports->GetInput(in)->GetPort().DeviceID, 3);
  EXPECT_EQ(ports->GetOutput(out)->GetPort().DeviceID, 2);
  ports->OpenPort(in, true, false);
  ports->OpenPort(out, false, false);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors.front().second;
  EXPECT_TRUE(ports->GetInput(in)->GetPort().IsOpen());
  EXPECT_TRUE(ports->GetOutput(out)->GetPort().IsOpen());
}

// The letters stand, in order, for active sensing, clock and virtual. A missing letter takes its
// default: off, on and off. "TF" thus turns sensing on and the clock off, and leaves the entry not
// virtual.
TEST_F(MidiManagerTest, InputOptionsSetTheReceiveSettingsAndTheVirtualFlag) {
  Make();
  const struct {
    const char* Options;
    bool ActiveSensing;
    bool Clock;
    bool Virtual;
  } cases[] = {
      {"TF", true, false, false},
      {"FTT", false, true, true},
      {"", false, true, false},
      {"T", true, true, false},
  };
  for (const auto& c : cases) {
    TMemorySectionStore ini;
    ini.WriteString("MIDI.in", "Options0", c.Options);
    // Entries outlive each round because the manager is shared, so the name includes the options
    // to keep one case from meeting the settings of another.
    ini.WriteString("MIDI.in", "Name0", std::string("In ") + c.Options);  // a fresh entry
    ports->LoadPortSettings(ini);
    const int index = ports->FindOrAddEntry(std::string("In ") + c.Options, true, false, c.Virtual);
    ASSERT_GE(index, 0) << c.Options;
    const TMMMidiIn& entry = *ports->GetInput(index);
    EXPECT_TRUE(entry.PendingOpen) << c.Options;
    EXPECT_EQ(entry.IsVirtual, c.Virtual) << c.Options;
    EXPECT_EQ(entry.Port().GetReceiveActiveSensing(), c.ActiveSensing) << c.Options;
    EXPECT_EQ(entry.Port().GetReceiveClock(), c.Clock) << c.Options;
  }
}

// Saving must also cover ports whose device is away, or a single start without the device would
// lose them. Their options live in the entry's placeholder port until then.
TEST_F(MidiManagerTest, SettingsRoundTripKeepsAbsentPortsWithTheirOptions) {
  Make();
  TMemorySectionStore ini;
  ini.WriteString("MIDI.in", "Name0", "Keys");
  ini.WriteString("MIDI.in", "Options0", "TFF");
  ini.WriteString("MIDI.in", "Name1", "Gone");
  ini.WriteString("MIDI.in", "Options1", "TTF");
  ini.WriteString("MIDI.out", "Name0", "Synth");
  ini.WriteString("MIDI.out", "Options0", "F");
  ini.WriteString("MIDI.out", "Name1", "Drums");
  ini.WriteString("MIDI.out", "Name2", "Stale");
  ports->LoadPortSettings(ini);
  ports->Rescan(false, false);
  EXPECT_TRUE(InEntry("Keys").GetPort().IsOpen());
  EXPECT_FALSE(InEntry("Keys").Port().GetReceiveClock());
  // Drums is no longer wanted after this, so saving closes the gap: Stale moves from Name2 up to
  // Name1, and the old Name2 key has to be removed or Stale would be stored twice.
  ports->ClosePort(OutIndex("Drums"), false, true);
  EXPECT_FALSE(OutEntry("Stale").Present);

  ports->SavePortSettings(ini);
  const auto read = [&](const char* section, const char* key) {
    return ini.ReadString(section, key).value_or("<none>");
  };
  EXPECT_EQ(read("MIDI.in", "Name0"), "Keys");
  EXPECT_EQ(read("MIDI.in", "Options0"), "TFF");
  EXPECT_EQ(read("MIDI.in", "Name1"), "Gone");
  EXPECT_EQ(read("MIDI.in", "Options1"), "TTF") << "an absent device keeps its options";
  EXPECT_EQ(read("MIDI.out", "Name0"), "Synth");
  EXPECT_EQ(read("MIDI.out", "Options0"), "F");
  EXPECT_EQ(read("MIDI.out", "Name1"), "Stale") << "still wanted, though absent";
  EXPECT_EQ(read("MIDI.out", "Name2"), "<none>") << "stale keys go";

  // The arriving device replaces the placeholder with a real port, which must take over the
  // options loaded earlier, and the pending mark then opens it.
  midi.AddDevice(kIn, "Gone");
  ports->Rescan(false, false);
  EXPECT_TRUE(InEntry("Gone").GetPort().IsOpen());
  EXPECT_EQ(InEntry("Gone").GetPort().GetKindName(), "MIDI In");
  EXPECT_TRUE(InEntry("Gone").Port().GetReceiveActiveSensing()) << "handed on to the device";
}

// An alias holds the index of the entry whose name matches its device, ignoring case, and -1 when
// there is none. Rebinding or deleting an alias takes effect at once, without a rescan, and the
// old entry's alias list is updated too.
TEST_F(MidiManagerTest, AliasesResolveToTheEntriesOfTheirDeviceAndFollowChanges) {
  Make();
  TMidiAlias* lead = Bound("Lead", "synth", kAliasMidiOut);
  TMidiAlias* keys = Bound("Keys", "Keys", kAliasMidiIn);
  TMidiAlias* nowhere = Bound("Nowhere", "Absent", kAliasMidiOut);
  TMidiAlias* serial = Bound("Serial", "Keys", kAliasSerial);
  EXPECT_EQ(lead->PortIndex, 0);
  EXPECT_EQ(keys->PortIndex, 0);
  EXPECT_EQ(nowhere->PortIndex, -1);
  EXPECT_EQ(serial->PortIndex, -1) << "only MIDI IN and MIDI OUT aliases resolve";
  EXPECT_EQ(OutEntry("Synth").Aliases.Items(), (std::vector<TMidiAlias*>{lead}));

  manager.SetAliasDevice("Lead", "Drums", kAliasMidiOut);
  EXPECT_EQ(lead->PortIndex, 1);
  EXPECT_TRUE(OutEntry("Synth").Aliases.Empty());
  manager.DeleteAlias(manager.IndexOf(lead));
  EXPECT_EQ(lead->PortIndex, -1);
}

// A send returns true only if at least one output took the message. An alias adds nothing when its
// port is closed, when it is an input alias, or when it names no device, so the whole second list
// fails.
TEST_F(MidiManagerTest, SendsReachTheOpenPresentOutputsOfTheirAliases) {
  Make();
  OpenOut("Synth");
  TMidiAliasList toSynth;
  toSynth.Add(Bound("Lead", "Synth", kAliasMidiOut));
  TMidiAliasList toDrums;
  toDrums.Add(Bound("Beat", "Drums", kAliasMidiOut));  // closed
  toDrums.Add(Bound("Keys", "Synth", kAliasMidiIn));   // not an output alias
  toDrums.Add(Bound("Nowhere", "", kAliasMidiOut));

  EXPECT_TRUE(ports->SendShort(&toSynth, kNoteOn));
  EXPECT_FALSE(ports->SendShort(&toDrums, kNoteOn));
  const TBytes sysex = {0xF0, 0x01, 0xF7};
  EXPECT_TRUE(ports->SendLong(&toSynth, sysex.data(), sysex.size()));
  EXPECT_FALSE(ports->SendLong(&toDrums, sysex.data(), sysex.size()));
  EXPECT_EQ(midi.TakeSent("Synth"), (std::vector<TBytes>{{0x90, 0x3C, 0x40}, sysex}));

  OpenOut("Drums");
  // A null list differs from a list that reaches nothing: null addresses every open output, while
  // the latter returns false. TakeSent has already emptied the Synth record, so only this message
  // shows up.
  EXPECT_TRUE(ports->SendShort(nullptr, 0xFC)) << "no list: every open output";
  EXPECT_EQ(midi.TakeSent("Synth"), (std::vector<TBytes>{{0xFC}}));
  EXPECT_EQ(midi.TakeSent("Drums"), (std::vector<TBytes>{{0xFC}}));

  midi.RemoveDevice(kOut, "Drums");
  ports->Rescan(false, false);
  EXPECT_FALSE(ports->SendToAliases(toDrums, kNoteOn)) << "unplugged";
  ports->CloseAllPorts();
  EXPECT_FALSE(ports->SendToAllOutputs(kNoteOn));
  EXPECT_FALSE(ports->SendLongToAllOutputs(sysex.data(), 3));
}

// The router's routes, forwarded after the engine's hook for the messages it did not swallow.
class MidiThruTest : public MidiManagerTest {
 protected:
  // Make must come first, since HookEngine and the open calls use the manager it creates. Two
  // input aliases share one device and lead to the same output alias, which sets up a possible
  // double send. Drums has a route but is left closed on purpose.
  void SetUp() override {
    MidiManagerTest::SetUp();
    Make();
    HookEngine();
    TMidiAlias* keys = Bound("Keys", "Keys", kAliasMidiIn);
    TMidiAlias* lead = Bound("Lead", "Synth", kAliasMidiOut);
    router.AddRoute(keys, lead);
    router.AddRoute(Bound("Also keys", "Keys", kAliasMidiIn), lead);  // once per output alias
    router.AddRoute(keys, Bound("Beat", "Drums", kAliasMidiOut));
    OpenIn("Keys");
    OpenOut("Synth");
  }
};

TEST_F(MidiThruTest, UnswallowedMessagesGoToEachRoutedOutputOnce) {
  // Lead is listed once although two routes lead to it, and Beat is listed although its port is
  // closed: the list follows the routes, and the port state matters only when sending. The thru
  // notice comes once per message, so two messages give 2.
  EXPECT_EQ(ports->ThruAliases(InIndex("Keys")).AliasNamesText(), "Lead, Beat");
  midi.InjectShort("Keys", kNoteOn);
  const TBytes sysex = {0xF0, 0x7D, 0xF7};
  midi.Inject("Keys", sysex);
  EXPECT_EQ(midi.TakeSent("Synth"), (std::vector<TBytes>{{0x90, 0x3C, 0x40}, sysex}));
  EXPECT_EQ(thruSent, 2);
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 0}));
}

// The hook still marks the messages as handled; the swallowed flag alone holds them back, for
// short messages and sysex alike.
TEST_F(MidiThruTest, SwallowedMessagesAreNotForwarded) {
  swallow = true;
  midi.InjectShort("Keys", kNoteOn);
  midi.Inject("Keys", TBytes{0xF0, 0x7D, 0xF7});
  EXPECT_TRUE(midi.TakeSent("Synth").empty());
  EXPECT_EQ(thruSent, 0);
  EXPECT_EQ(seen.size(), 2u) << "the engine still saw them";
}

// Forwarding needs the hook to set the handled flag, and with the hook removed nobody does, even
// though route and port are ready.
TEST_F(MidiThruTest, WithoutAnEngineThatHandlesThemNothingIsForwarded) {
  ports->SetOnMidiIn(nullptr);
  midi.InjectShort("Keys", kNoteOn);
  EXPECT_TRUE(midi.TakeSent("Synth").empty());
}

// Both halves are needed: first the port is open but has no route, then a route exists but leads
// to the closed Drums. The thru notice stays silent when no output took the message.
TEST_F(MidiThruTest, NothingReachesAnOutputWhoseRouteWasRemovedOrWhosePortIsClosed) {
  router.ClearRoutes();
  midi.InjectShort("Keys", kNoteOn);
  EXPECT_TRUE(midi.TakeSent("Synth").empty());
  router.AddRouteByName("Keys", "Beat");
  midi.InjectShort("Keys", kNoteOn);
  EXPECT_EQ(thruSent, 0) << "Drums is closed";
}

// The first message and the TakeSent call run before counting starts, so their allocations do not
// matter. The count is read before the checks, whose own allocations would spoil it, and the hook
// stays within the space it reserved for 64 records. Both messages were forwarded, hence a thru
// count of 2.
TEST_F(MidiThruTest, AShortMessageThroughManagerEngineHookAndThruAllocatesNothing) {
  midi.InjectShort("Keys", kNoteOn);  // warm up
  midi.TakeSent("Synth");
  size_t allocations = 0;
  {
    test::TAllocationCounter counter;
    midi.InjectShort("Keys", kNoteOn);
    allocations = counter.Count();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(midi.TakeSent("Synth").size(), 1u);
  EXPECT_EQ(thruSent, 2);
}

// Forcing a rescan makes it run in full but does not by itself count as a change; only the new
// Bass entry triggers the notice.
TEST_F(MidiManagerTest, ListenersHearOnlyRescansThatChangedEntries) {
  Make();
  ports->Rescan(true, false);
  EXPECT_EQ(changes, 0);
  midi.AddDevice(kOut, "Bass");
  ports->Rescan(false, false);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(OutEntry("Bass").Present);
}

// A second notice restarts the one timer instead of adding another, so a burst of notices ends in
// a single delayed scan. That scan is what finds Late, as nothing else runs after the device is
// added.
TEST_F(MidiManagerTest, DeviceChangeStartsTheDelayedRescanOver) {
  Make();
  ports->DevicesChanged();
  ports->DevicesChanged();
  EXPECT_EQ(timer->Starts, 2);
  midi.AddDevice(kIn, "Late");
  ASSERT_TRUE(timer->Fire());
  EXPECT_GE(InIndex("Late"), 0);
  EXPECT_FALSE(timer->Fire()) << "fires once";
}

// The instance is shared by the whole process, so the test first makes sure that none exists and
// destroys its own at the end; otherwise a later CreateInstance would throw. The device is added
// before the system is moved into the manager, which then owns it.
TEST_F(MidiManagerTest, ProgramInstanceIsMadeOnceOverItsOwnSystem) {
  ASSERT_FALSE(TMidiManager::HasInstance());
  EXPECT_THROW(TMidiManager::Instance(), std::logic_error);
  auto system = std::make_unique<TLoopbackMidiSystem>();
  system->AddDevice(kIn, "Solo");
  TMidiManager& made = TMidiManager::CreateInstance(std::move(system), {});
  EXPECT_EQ(&TMidiManager::Instance(), &made);
  EXPECT_EQ(made.GetPortCount(true), 1);
  EXPECT_EQ(made.System().BackendName(), "loopback");
  EXPECT_THROW(TMidiManager::CreateInstance(std::make_unique<TLoopbackMidiSystem>(), {}),
               std::logic_error);
  TMidiManager::DestroyInstance();
  EXPECT_FALSE(TMidiManager::HasInstance());
}

}  // namespace
}  // namespace korvane
