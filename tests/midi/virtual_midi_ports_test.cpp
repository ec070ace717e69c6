/*
 * Runs the virtual MIDI ports against in-process buses: port pairs are created and removed, listed
 * under display names, and used to send and receive. SetVirtualPortCount changes the bus, and the
 * ports are then addressed by their position on it, so the ports have to exist before a device is
 * opened. A pair takes two positions, first a Write port for our output and then a Read port for
 * our input. Peer calls on the bus, or Inject on the loopback system, play the other end. Received
 * messages reach the handlers on a receive thread or, with the loopback system, on the thread that
 * injects them.
 */
#include "midi/virtual_midi_ports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "midi/virtual_midi_errors.h"
#include "midi/virtual_port_count.h"
#include "platform/loopback/in_process_virtual_bus.h"
#include "platform/loopback/loopback_midi_system.h"
#include "support/loopback_system_bus.h"
#include "support/recording_virtual_port_messages.h"

namespace korvane {
namespace {

using TBytes = std::vector<uint8_t>;
// The apostrophe and the space stay in port names but are dropped from owner ids, so the two forms
// differ.
constexpr std::string_view kProduct = "Velk's Korvane";

class VirtualMidiPorts : public ::testing::Test {
 protected:
  // The result is a status, not a count: 1 when the wanted number of ports is in place, 2 when the
  // user cancels or the bus fails.
  int SetCount(int count, bool interactive = false) {
    return SetVirtualPortCount(bus, nullptr, messages, kProduct, kProduct, count, interactive,
                               true);
  }
  // Copies the entries in bus order, so an index here is also the port's device ID. A copy can be
  // handed back to RemovePort.
  std::vector<TVirtualBusPortInfo> Ports() {
    std::vector<TVirtualBusPortInfo> ports(bus.PortCount());
    for (size_t i = 0; i < ports.size(); ++i)
      bus.PortInfo(static_cast<int>(i), ports[i]);
    return ports;
  }

  TInProcessVirtualBus bus{{}, {}, std::chrono::milliseconds(5)};
  test::TRecordingVirtualPortMessages messages;
};

// Code 17 lies between two known codes and must still come out as unknown, so a plain range check
// would not do. A heading is joined to the error text by a line break; without a heading the text
// stands alone.
TEST(VirtualErrorText, KnownAndUnknownCodes) {
  EXPECT_EQ(VirtualErrorText(0), "No error");
  EXPECT_EQ(VirtualErrorText(16), "buffer too small");
  EXPECT_EQ(VirtualErrorText(18), "driver version mismatch");
  EXPECT_EQ(VirtualErrorText(17), "unknown error code 17");
  EXPECT_EQ(VirtualErrorText(42), "unknown error code 42");
  EXPECT_EQ(VirtualErrorText(-1), "unknown error code -1");
  EXPECT_STREQ(EVMIDIError(3, "Error opening virtual MIDI OUT device \"A\":").what(),
               "Error opening virtual MIDI OUT device \"A\":\r\nport does not exist");
  EXPECT_STREQ(EVMIDIError(5).what(), "invalid handle");
}

TEST(VirtualNames, OwnerTextAndDisplayNames) {
  EXPECT_EQ(SanitizeOwnerText("Velk's Korvane"), "VelksKorvane");
  // The space after \x01 also ends the escape: written directly behind it, the b would be read as
  // a further hex digit.
  EXPECT_EQ(SanitizeOwnerText("a\"*/:<>?\\\t\x01 b"), "ab");
  struct TCase {
    std::string_view Plain;
    bool IsInput;
    std::string_view Display;
  };
  // An output loses a leading "From " and an input a leading "To ", with case respected, before
  // the suffix for its direction is added. A name that already ends in that suffix is left as it
  // is, and an empty name stays empty.
  for (const TCase& c :
       std::initializer_list<TCase>{{"Velk's Korvane 1", false, "Velk's Korvane 1 Virtual Out"},
                                    {"Velk's Korvane 1", true, "Velk's Korvane 1 Virtual In"},
                                    {"From Synth", false, "Synth Virtual Out"},
                                    {"To Synth", true, "Synth Virtual In"},
                                    {"from Synth", false, "from Synth Virtual Out"},
                                    {"Loop Virtual In", true, "Loop Virtual In"},
                                    {"Loop Virtual Out", false, "Loop Virtual Out"},
                                    {"", true, ""}}) {
    EXPECT_EQ(VirtualDisplayName(c.Plain, c.IsInput), c.Display) << c.Plain;
  }
}

TEST_F(VirtualMidiPorts, TwoPortsMakeTwoPairsListedByTheirNames) {
  ASSERT_EQ(SetCount(2), 1);
  // The owner ids count ports, not pairs, so pair n takes the numbers 2n - 2 and 2n - 1. The Write
  // port carries its name in the third field and the Read port in the fourth.
  const std::vector<TVirtualBusPortInfo> expected{
      {TVirtualPortKind::Write, "VelksKorvane0000", "Velk's Korvane 1", ""},
      {TVirtualPortKind::Read, "VelksKorvane0001", "", "Velk's Korvane 1"},
      {TVirtualPortKind::Write, "VelksKorvane0002", "Velk's Korvane 2", ""},
      {TVirtualPortKind::Read, "VelksKorvane0003", "", "Velk's Korvane 2"}};
  EXPECT_EQ(Ports(), expected);
  EXPECT_EQ(CountVirtualPorts(bus, kProduct), 2);
  // Asking for the count already in place succeeds and adds nothing.
  EXPECT_EQ(SetCount(2), 1);
  EXPECT_EQ(bus.PortCount(), 4);

  TMidiInputList inputs;
  TMidiOutputList outputs;
  TBusVirtualPortSource source(bus);
  source.EnumerateInputs(kProduct, inputs);
  source.EnumerateOutputs(kProduct, outputs);
  ASSERT_EQ(inputs.size(), 2u);
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0]->DisplayName(), "Velk's Korvane 1 Virtual Out");
  EXPECT_EQ(inputs[0]->DisplayName(), "Velk's Korvane 1 Virtual In");
  // The device ID is the position on the bus, not in the list: the second input is the fourth
  // port, hence 3.
  EXPECT_EQ(inputs[1]->DeviceID, 3);
  EXPECT_EQ(inputs[0]->GetKindName(), "vMIDI In");
  const auto copy = inputs[1]->Clone();
  // The filter is kept in its sanitized form, and a clone takes it along.
  EXPECT_EQ(dynamic_cast<const TVMidiInput&>(*copy).OwnerFilter(), "VelksKorvane");
  EXPECT_EQ(copy->DisplayName(), "Velk's Korvane 2 Virtual In");
  EXPECT_EQ(source.PortNames(false, kProduct),
            (std::vector<std::string>{"Velk's Korvane 1", "Velk's Korvane 2"}));
  EXPECT_TRUE(messages.Texts.empty());
}

TEST_F(VirtualMidiPorts, OtherOwnersKindsAndOldBusesAreInvisible) {
  // This port takes position 0, so our pair lands on 1 and 2 and our input gets device ID 2.
  bus.AddPort({TVirtualPortKind::Both, "Other0000", "Theirs", "Theirs"});
  ASSERT_EQ(SetCount(1), 1);
  TMidiInputList inputs;
  EnumerateVirtualInputs(bus, inputs, kProduct);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0]->DeviceID, 2);
  EnumerateVirtualInputs(bus, inputs, "");
  // An empty filter admits all owners, and a port of kind Both counts as an input. The list is
  // refilled rather than extended, otherwise it would hold three entries.
  EXPECT_EQ(inputs.size(), 2u);
  EXPECT_EQ(CountVirtualPorts(bus, ""), 2);
  bus.SetVersion(0x1000);
  EnumerateVirtualInputs(bus, inputs, kProduct);
  // On a bus of this version the list is emptied, not left with the two earlier entries.
  EXPECT_TRUE(inputs.empty());
}

TEST_F(VirtualMidiPorts, RemovingKeepsTheFirstPairsAndCountsHalves) {
  ASSERT_EQ(SetCount(3), 1);
  ASSERT_EQ(SetCount(1, true), 1);
  ASSERT_EQ(messages.Texts.size(), 1u);
  EXPECT_TRUE(messages.Texts[0].starts_with("You have chosen to remove virtual MIDI ports."));
  const auto ports = Ports();
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[1].OwnerId, "VelksKorvane0001");
  EXPECT_EQ(CountVirtualPorts(bus, kProduct), 1);
  // This takes away the Read half of the remaining pair. The Write half alone still counts as one
  // port.
  bus.RemovePort(ports[1]);
  EXPECT_EQ(CountVirtualPorts(bus, kProduct), 1);
}

TEST_F(VirtualMidiPorts, CancelAndFailuresEndWithTwo) {
  ASSERT_EQ(SetCount(2), 1);
  messages.Answer = false;
  // A cancelled question leaves all four bus ports in place.
  EXPECT_EQ(SetCount(0, true), 2);
  EXPECT_EQ(bus.PortCount(), 4);

  bus.FailNext(42);
  EXPECT_EQ(SetCount(0), 2);
  // Removal starts with the highest pair, which is why lower counts keep the first ones. The
  // answer is still false here, and the failure ends the run with nothing removed.
  EXPECT_EQ(messages.Texts.back(),
            "Problem removing port \"Velk's Korvane 2\":\r\nunknown error code 42");
  EXPECT_EQ(bus.PortCount(), 4);

  bus.FailNext(kVirtualNoResources);
  EXPECT_EQ(SetCount(3), 2);
  EXPECT_EQ(messages.Texts.back(),
            "Unable to add port \"Velk's Korvane 3\":\r\nnot enough system resources");

  bus.SetInstalled(false);
  EXPECT_EQ(SetCount(3), 2);
  // Problems are reported through `messages` even when the call is not interactive.
  EXPECT_TRUE(messages.Texts.back().starts_with("Error: Virtual MIDI bus driver not installed."));
  EXPECT_EQ(bus.PortCount(), 4);
}

// Both questions are answered with true, so an unattended run goes on, and each text is written on
// a line of its own.
TEST(VirtualPortMessages, NonInteractiveAnswersOkAndWritesTheText) {
  std::ostringstream out;
  TNonInteractiveVirtualPortMessages messages(out);
  EXPECT_TRUE(messages.WarnOkCancel("a"));
  EXPECT_TRUE(messages.ErrorOkCancel("b"));
  messages.Error("c");
  EXPECT_EQ(out.str(), "a\nb\nc\n");
}

class VirtualMidiTraffic : public VirtualMidiPorts {
 protected:
  // With one pair on the bus, position 0 is the Write port and position 1 the Read port. EXPECT is
  // used because ASSERT returns from the function, which a constructor does not allow.
  VirtualMidiTraffic() {
    EXPECT_EQ(SetCount(1), 1);
    output.SetOwnerFilter(kProduct);
    input.SetOwnerFilter(kProduct);
    output.SetDeviceID(0);
    input.SetDeviceID(1);
  }
  TVMidiOutput output{bus};
  TVMidiInput input{bus};
};

TEST_F(VirtualMidiTraffic, SendShortMasksDataBytes) {
  output.Open();
  ASSERT_TRUE(output.IsOpen());
  // Data bytes keep their low seven bits, so 0x90 becomes 0x10 and 0xC0 becomes 0x40, while the
  // status byte passes unchanged.
  EXPECT_TRUE(output.SendShort(0x90, 0x90, 0xC0));
  EXPECT_EQ(bus.PeerReceive("Velk's Korvane 1"), (TBytes{0x90, 0x10, 0x40}));
  const TBytes sysex{0xF0, 1, 2, 0xF7};
  EXPECT_EQ(output.SendLongInChunks(sysex.data(), 4, {}), 4);
  EXPECT_EQ(bus.PeerReceive("Velk's Korvane 1"), sysex);
  output.Close();
  EXPECT_FALSE(output.IsOpen());
  // Sending on a closed output returns false and does not throw.
  EXPECT_FALSE(output.SendShortMsg(0x90));
  EXPECT_EQ(bus.ConnectionCount(), 0u);
}

TEST_F(VirtualMidiTraffic, InputReceivesOnItsThreadAndFiltersClock) {
  // The handlers run on the receive thread; the promises carry the values over and make the test
  // wait for them.
  std::promise<uint32_t> shortMessage;
  std::promise<TBytes> longMessage;
  input.SetDirectShortHandler(
      [&](TMidiInputBase&, uint32_t message, bool&) { shortMessage.set_value(message); });
  input.SetDirectLongHandler([&](TMidiInputBase&, const uint8_t* data, int32_t length, bool&) {
    longMessage.set_value(TBytes(data, data + length));
  });
  // Start needs an open port, and Open alone does not start receiving.
  EXPECT_THROW(input.Start(), EMidiError);
  input.Open();
  ASSERT_TRUE(input.IsOpen());
  EXPECT_FALSE(input.IsStarted());
  input.SetReceiveClock(false);
  input.Start();
  EXPECT_TRUE(input.IsStarted());
  ASSERT_TRUE(bus.PeerSend("Velk's Korvane 1", TBytes{0xF8}));
  ASSERT_TRUE(bus.PeerSend("Velk's Korvane 1", TBytes{0x80, 0x3C, 0x00}));
  ASSERT_TRUE(bus.PeerSend("Velk's Korvane 1", TBytes{0xF0, 0x42, 0xF7}));
  // The status sits in the lowest byte: 0x80 + (0x3C << 8) = 0x3C80. Had the clock byte 0xF8 come
  // through, it would have filled the promise first.
  EXPECT_EQ(shortMessage.get_future().get(), 0x3C80u);
  EXPECT_EQ(longMessage.get_future().get(), (TBytes{0xF0, 0x42, 0xF7}));
  // `input` belongs to the fixture and outlives the promises its handlers refer to, so it is
  // stopped before they go out of scope.
  input.Stop();
  EXPECT_FALSE(input.IsStarted());
  input.Close();
  EXPECT_FALSE(input.IsOpen());
  EXPECT_EQ(bus.ConnectionCount(), 0u);
}

// A bus that fails at once (here: the connection went away behind the port's back) must not
// keep the receive thread spinning: it pauses between the attempts.
TEST_F(VirtualMidiTraffic, AReceiveThreadPausesAfterAFailureThatCameAtOnce) {
  input.Open();
  input.Start();
  const size_t before = bus.ReceiveCalls();
  // Taken before the disconnect, so that the pauses after it fall entirely within the measured
  // time.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(bus.Disconnect(input.Handle.load()), kVirtualOk);
  // The limit turns a receive thread that has stopped calling into a failed test instead of an
  // endless wait.
  const auto deadline = start + std::chrono::seconds(10);
  while (bus.ReceiveCalls() < before + 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GE(bus.ReceiveCalls(), before + 3);
  // Two failing calls at least, each followed by a pause, lie between `start` and the third.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 2 * TVMidiInputThread::kFailurePause);
  input.Close();
}

// Where the bus delivers on its own input thread, no receive thread of ours runs: the handlers
// are called there, with the receive settings applied, and only between Start and Stop.
TEST(VirtualMidiDelivery, HandlersRunOnTheBusInputThreadBetweenStartAndStop) {
  TLoopbackMidiSystem system;
  test::TLoopbackSystemBus bus(system, "");
  ASSERT_EQ(bus.AddPort({TVirtualPortKind::Read, "VelksKorvane0001", "", "Velk's Korvane 1"}),
            kVirtualOk);
  TVMidiInput input(bus);
  input.SetDeviceID(0);
  std::vector<std::pair<std::thread::id, uint32_t>> shorts;
  std::vector<TBytes> longs;
  input.SetDirectShortHandler([&](TMidiInputBase&, uint32_t message, bool&) {
    shorts.emplace_back(std::this_thread::get_id(), message);
  });
  input.SetDirectLongHandler([&](TMidiInputBase&, const uint8_t* data, int32_t length, bool&) {
    longs.emplace_back(data, data + length);
  });
  input.Open();
  // Open but not started, the input does not take the message, and Inject reports that with false.
  EXPECT_FALSE(system.Inject("Velk's Korvane 1", TBytes{0x90, 0x3C, 0x40}));
  input.SetReceiveClock(false);
  input.Start();
  EXPECT_TRUE(input.IsStarted());
  for (const TBytes& bytes : std::vector<TBytes>{{0xF8}, {0xFE}, {0x90, 0x3C, 0x40}, {0xF0, 0xF7}})
    ASSERT_TRUE(system.Inject("Velk's Korvane 1", bytes));
  // Inject succeeds for all four messages, but 0xF8 and 0xFE are dropped before the handler. The
  // note arrives as 0x90 + (0x3C << 8) + (0x40 << 16) = 0x403C90, on the thread that called
  // Inject, so the vectors need no lock.
  EXPECT_EQ(
      shorts,
      (std::vector<std::pair<std::thread::id, uint32_t>>{{std::this_thread::get_id(), 0x403C90u}}));
  EXPECT_EQ(longs, (std::vector<TBytes>{{0xF0, 0xF7}}));

  input.Stop();
  EXPECT_FALSE(input.IsStarted());
  EXPECT_FALSE(system.Inject("Velk's Korvane 1", TBytes{0x90, 0x3C, 0x40}));
  input.Close();
  EXPECT_EQ(shorts.size(), 1u);
}

TEST_F(VirtualMidiTraffic, OpeningAPortOfTheWrongKindFails) {
  input.SetDeviceID(0);
  EXPECT_EQ(input.DisplayName(), "");
  // Set directly, because SetDeviceID with a port of the wrong kind leaves the input without a
  // display name.
  input.DeviceID = 0;
  EXPECT_THROW(input.Open(), EMidiError);
  EXPECT_FALSE(input.IsOpen());
  output.DeviceID = 1;
  // An input throws when it cannot open, but an output only stays closed, so its callers have to
  // ask IsOpen.
  output.Open();
  EXPECT_FALSE(output.IsOpen());
}

}  // namespace
}  // namespace korvane
