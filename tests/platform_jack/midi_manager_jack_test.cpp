#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/main_thread.h"
#include "engine/action_registry.h"
#include "engine/engine_midi_wiring.h"
#include "engine/midi_action.h"
#include "engine/trans_engine.h"
#include "engine/trans_list.h"
#include "jack_harness/jack_test_server.h"
#include "jack_harness/probe_clients.h"
#include "midi/midi_alias.h"
#include "midi/midi_manager.h"
#include "midi/midi_router.h"
#include "platform/midi_backend/midi_backend.h"
#include "support/sysex_cases.h"

namespace korvane {
namespace {

using test::BytesOf;
using test::Sysex;
using test::TBytes;
using test::TReceiver;
using test::TSender;
using test::TTimedMessage;

const TBytes kMatchedNote = {0x90, 0x40, 0x60};
const TBytes kTranslated = {0xB0, 0x01, 0x01};
const TBytes kOtherNote = {0x91, 0x41, 0x60};
constexpr const char* kServerGone =
    "MIDI: the JACK server has gone; its ports open again when it is back.";

TBytes BytesOfShort(uint32_t message) {
  return {static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8),
          static_cast<uint8_t>(message >> 16)};
}

struct TLogLine {
  bool IsInput;
  std::string Text;
  bool operator==(const TLogLine&) const = default;
};

// The program's MIDI chain over a private JACK server, with two other clients standing for a
// keyboard ("probe-send") and a synthesizer ("probe-receive"): the JACK back end as the program
// chooses it, the MIDI manager with the system's device-change notice posted to the main loop,
// and an engine whose project turns the note 90 40 60 into B0 01 01. The keyboard is routed to
// the synthesizer for MIDI Thru.
class MidiManagerOverJack : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::kJackHiddenFromThreadSanitizer) GTEST_SKIP() << test::kThreadSanitizerSkip;
    TMidiAliasManager::Instance().ClearAliases();
    TMidiRouter::Instance().ClearRoutes();
    server = std::make_unique<test::TJackTestServer>();
    sender = std::make_unique<TSender>("probe-send");
    receiver = std::make_unique<TReceiver>("probe-receive");

    system = CreateMidiSystem(
        TMidiBackendChoice::Jack,
        [this](const std::string& line, bool) { backendLines.push_back(line); }, "korvane-test");
    ASSERT_EQ(system->BackendName(), "jack");
    system->SetDevicesChangedHandler(
        [this] { mainLoop.Post([this] { ports->DevicesChanged(); }); });
    ports = std::make_unique<TMidiManager>(*system);
    ports->OnLog = [this](int32_t, bool isInput, const std::string& text) {
      logs.push_back({isInput, text});
    };
    ports->OnPortError = [this](int32_t, const std::string& text) { errors.push_back(text); };

    RegisterEngineActions();
    engine = std::make_unique<TTransEngine>(mainLoop);
    ConnectEngineToPorts(*engine, *ports);
    TTransList& preset = engine->Project().NewPreset();
    preset.Active = true;
    TEntryRef entry = TEntryRef::Make("MID1904060", nullptr, "", "MID1B00101");
    entry->Name = "note to controller";
    ASSERT_GE(preset.Add(entry), 0);
    TMidiAliasManager& aliases = TMidiAliasManager::Instance();
    TMidiRouter::Instance().AddRoute(
        aliases.Alias(aliases.SetAliasDevice("Keys", sender->PortName(), kAliasMidiIn)),
        aliases.Alias(aliases.SetAliasDevice("Synth", receiver->PortName(), kAliasMidiOut)));
  }

  void TearDown() override {
    if (!ports) return;
    system->SetDevicesChangedHandler(nullptr);
    DisconnectEngineFromPorts(*ports);
    ports->CloseAllPorts();
    EXPECT_EQ(errors, std::vector<std::string>{});
    engine.reset();
    ports.reset();
    system.reset();
    receiver.reset();
    sender.reset();
    server.reset();
    TMidiRouter::Instance().ClearRoutes();
    TMidiAliasManager::Instance().ClearAliases();
  }

  TMMMidiIn& Keys() const { return *ports->GetInput(ports->FindEntry(sender->PortName(), true)); }
  TMMMidiOut& Synth() const {
    return *ports->GetOutput(ports->FindEntry(receiver->PortName(), false));
  }
  void OpenBoth() {
    ports->OpenPort(Keys().Index, true, true);
    ports->OpenPort(Synth().Index, false, true);
  }

  // Serves the main loop (the posted device-change rescans) until `done` holds or the patience
  // ends; whether it holds.
  bool ServeUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + test::kProbePatience;
    mainLoop.ServeUntil([&] { return done() || std::chrono::steady_clock::now() > deadline; });
    return done();
  }

  // Plays the note the project knows until its translation arrives, serving the main loop (the
  // posted device-change rescans) and, with `poll`, polling the devices as the program's loop
  // does every 2 s; whether it arrived in time.
  bool NotesPass(bool poll) {
    receiver->received.Clear();
    const auto deadline = std::chrono::steady_clock::now() + test::kProbePatience;
    while (std::chrono::steady_clock::now() < deadline) {
      mainLoop.ServePending();
      if (poll) system->PollDevices();
      if (std::ranges::count(BytesOf(receiver->received.Items()), kTranslated) > 0) return true;
      sender->Send({{0, kMatchedNote}});
      mainLoop.WaitForWork(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Notes recovery time as a test property (for the record; nothing is asserted on it).
  void RecordSince(const std::string& property, std::chrono::steady_clock::time_point start) {
    RecordProperty(property, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - start)
                                                  .count()));
  }

  // Forgets what the probes sent and received so far.
  void Forget() {
    sender->sent.Clear();
    receiver->received.Clear();
  }

  std::vector<std::string> LogOf(bool isInput) const {
    std::vector<std::string> lines;
    for (const TLogLine& line : logs) {
      if (line.IsInput == isInput) lines.push_back(line.Text);
    }
    return lines;
  }

  TMainThreadLoop mainLoop;
  std::unique_ptr<test::TJackTestServer> server;
  std::unique_ptr<TSender> sender;
  std::unique_ptr<TReceiver> receiver;
  std::unique_ptr<TMidiSystem> system;
  std::unique_ptr<TMidiManager> ports;
  std::unique_ptr<TTransEngine> engine;
  std::vector<TLogLine> logs;
  std::vector<std::string> errors;
  std::vector<std::string> backendLines;
};

TEST_F(MidiManagerOverJack, EntriesStandForTheOtherClientsPortsNeverForItsOwn) {
  EXPECT_EQ(ports->GetPortCount(true), 1);
  EXPECT_EQ(ports->GetPortCount(false), 1);
  EXPECT_TRUE(Keys().Present);
  EXPECT_TRUE(Synth().Present);

  OpenBoth();
  const TSender late("probe-late");
  ports->Rescan(true, false);
  ASSERT_EQ(ports->GetPortCount(true), 2);
  EXPECT_EQ(ports->GetPortCount(false), 1);
  EXPECT_EQ(ports->GetInput(1)->Name, late.PortName());
  EXPECT_TRUE(ports->GetInput(1)->Present);
  EXPECT_FALSE(ports->GetInput(1)->GetPort().IsOpen());
  EXPECT_TRUE(Keys().GetPort().IsOpen());
  EXPECT_TRUE(Synth().GetPort().IsOpen());
}

// The note the project knows goes out translated and swallowed; another passes by MIDI Thru.
// Both leave in the cycle and at the frame at which they came in.
TEST_F(MidiManagerOverJack, ATranslatedNoteAndAMidiThruNoteLeaveInTheirCycleAndFrame) {
  OpenBoth();
  sender->Send({{4, kMatchedNote}, {21, kOtherNote}});
  const auto sent = sender->sent.WaitFor(2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(
      receiver->received.WaitFor(2),
      (std::vector<TTimedMessage>{{sent[0].Frame, kTranslated}, {sent[1].Frame, kOtherNote}}));
}

TEST_F(MidiManagerOverJack, SysexOfOneKilobytePassesMidiThruWhole) {
  OpenBoth();
  const TBytes sysex = Sysex(1024);
  sender->Send({{7, sysex}});
  const auto sent = sender->sent.WaitFor(1);
  ASSERT_EQ(sent.size(), 1u);
  const std::vector<TTimedMessage> expected{{sent[0].Frame, sysex}};
  EXPECT_EQ(receiver->received.WaitFor(1), expected);
}

// System exclusive from an entry leaves in the cycle and at the frame of its note, whatever its
// length (the longest template too), and several in one message leave whole; MIDI Thru passes
// the same messages whole.
TEST_F(MidiManagerOverJack, SysexFromAnEntryOrMidiThruLeavesWholeInItsCycleAndFrame) {
  std::vector<test::TSysexCase> cases = test::SysexCases();
  test::TSysexCase longest{"MID1", Sysex(TTransMidiAction::kMaxTokens)};
  for (uint8_t byte : longest.Bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    longest.Outgoing += {kDigits[byte >> 4], kDigits[byte & 0xF]};
  }
  cases.push_back(longest);
  OpenBoth();
  TTransList& preset = *engine->Project().Get(0);
  for (const test::TSysexCase& c : cases) {
    SCOPED_TRACE(c.Bytes.size());
    TEntryRef entry = TEntryRef::Make(test::kSysexNotePattern, nullptr, "", c.Outgoing);
    entry->Name = "note to sysex";
    const int index = preset.Add(entry);
    ASSERT_GE(index, 0);
    Forget();
    sender->Send({{9, BytesOfShort(test::kSysexNote)}});
    auto sent = sender->sent.WaitFor(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(receiver->received.WaitFor(1), (std::vector<TTimedMessage>{{sent[0].Frame, c.Bytes}}))
        << "from an entry";
    preset.Delete(index);

    Forget();
    sender->Send({{13, c.Bytes}});
    sent = sender->sent.WaitFor(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(receiver->received.WaitFor(1), (std::vector<TTimedMessage>{{sent[0].Frame, c.Bytes}}))
        << "through MIDI Thru";
  }
}

// Devices unplugged while open are closed and kept pending by the rescan that the device-change
// notice runs; plugged in again, they reopen without anyone asking and MIDI flows again.
TEST_F(MidiManagerOverJack, UnpluggedPortsArePendingAndReopenWhenPluggedInAgain) {
  OpenBoth();
  sender->RemovePort();
  receiver->RemovePort();
  ASSERT_TRUE(ServeUntil([&] { return !Keys().Present && !Synth().Present; }));
  for (const TMMMidiDev* entry : std::vector<const TMMMidiDev*>{&Keys(), &Synth()}) {
    EXPECT_TRUE(entry->PendingOpen) << entry->Name;
    EXPECT_FALSE(entry->GetPort().IsOpen()) << entry->Name;
  }

  sender->RestorePort();
  receiver->RestorePort();
  ASSERT_TRUE(ServeUntil([&] { return Keys().GetPort().IsOpen() && Synth().GetPort().IsOpen(); }));
  EXPECT_EQ(ports->GetPortCount(true), 1);
  EXPECT_EQ(ports->GetPortCount(false), 1);
  for (const bool isInput : {true, false}) {
    const std::string name =
        isInput ? "MIDI IN: " + sender->PortName() : "MIDI OUT: " + receiver->PortName();
    EXPECT_EQ(LogOf(isInput),
              (std::vector<std::string>{"Opened " + name, "Closing " + name + " ...",
                                        "Closed " + name, "Opened " + name}));
  }

  sender->Send({{0, kMatchedNote}});
  EXPECT_EQ(BytesOf(receiver->received.WaitFor(1)), std::vector<TBytes>{kTranslated});
}

// A client that unregisters its port and at once registers it again under the same name (a
// replugged device, a restarted synthesizer) leaves the listing as it was: the link of ours
// that it cut is what the rescan notices, and the next note arrives without anyone rescanning.
TEST_F(MidiManagerOverJack, APortRegisteredAgainUnderItsNameIsLinkedAgain) {
  OpenBoth();
  ASSERT_TRUE(NotesPass(false));
  for (const bool isInput : {true, false}) {
    SCOPED_TRACE(isInput ? "the keyboard's port" : "the synthesizer's port");
    if (isInput) {
      sender->RemovePort();
      sender->RestorePort();
    } else {
      receiver->RemovePort();
      receiver->RestorePort();
    }
    const auto restored = std::chrono::steady_clock::now();
    EXPECT_TRUE(NotesPass(false));
    RecordSince(isInput ? "input_reregistered_to_note_ms" : "output_reregistered_to_note_ms",
                restored);
    EXPECT_EQ(ports->GetPortCount(isInput), 1);
  }
}

// A program that quits and starts again registers its ports before it activates. A link made
// in between fails (JACK links only active clients); it is reported once and made as soon as
// the client is active.
TEST_F(MidiManagerOverJack, AClientThatStartsAgainIsLinkedOnceItIsActive) {
  OpenBoth();
  ASSERT_TRUE(NotesPass(false));
  for (const bool isInput : {true, false}) {
    SCOPED_TRACE(isInput ? "the keyboard" : "the synthesizer");
    errors.clear();
    if (isInput) {
      sender.reset();
      sender = std::make_unique<TSender>("probe-send", false);
    } else {
      receiver.reset();
      receiver = std::make_unique<TReceiver>("probe-receive", false);
    }
    ASSERT_TRUE(ServeUntil([&] { return !errors.empty(); }));
    if (isInput) {
      sender->Activate();
    } else {
      receiver->Activate();
    }
    const auto activated = std::chrono::steady_clock::now();
    EXPECT_TRUE(NotesPass(false));
    RecordSince(isInput ? "input_activated_to_note_ms" : "output_activated_to_note_ms", activated);
    EXPECT_EQ(errors.size(), 1u);
  }
  errors.clear();
}

// The server stops (a session manager restarts it): the ports close as unplugged and wait;
// once the server and the other programs are back, they reopen and notes pass again.
TEST_F(MidiManagerOverJack, PortsReopenAfterTheServerRestarts) {
  OpenBoth();
  ASSERT_TRUE(NotesPass(false));
  TMMMidiIn& keys = Keys();
  TMMMidiOut& synth = Synth();
  sender.reset();
  receiver.reset();
  // The client of the gone server is closed before anything in this process (the server's
  // start-up probe, the other programs) reaches the new one: libjack's state of the gone
  // server lasts in a process until all of its clients are closed, which the program's own
  // process sees to itself.
  server->Restart([&] {
    EXPECT_TRUE(ServeUntil([&] {
      system->PollDevices();
      return std::ranges::count(backendLines, kServerGone) == 1;
    })) << ::testing::PrintToString(backendLines);
  });
  EXPECT_FALSE(keys.Present);
  EXPECT_FALSE(synth.Present);
  EXPECT_TRUE(keys.PendingOpen);
  EXPECT_TRUE(synth.PendingOpen);
  ASSERT_TRUE(ServeUntil([&] {
    system->PollDevices();
    return std::ranges::count(backendLines, "MIDI: the JACK server is back.") == 1;
  })) << ::testing::PrintToString(backendLines);
  sender = std::make_unique<TSender>("probe-send");
  receiver = std::make_unique<TReceiver>("probe-receive");
  const auto back = std::chrono::steady_clock::now();
  EXPECT_TRUE(NotesPass(true));
  RecordSince("clients_back_to_note_ms", back);
  EXPECT_EQ(ports->GetPortCount(true), 1);
  EXPECT_EQ(ports->GetPortCount(false), 1);
}

}  // namespace
}  // namespace korvane
