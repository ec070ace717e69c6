/*
 * Runs the JACK MIDI system against a test server, with a sending and a receiving client in the
 * role of devices. Messages go from the sender through an opened input to its handler, and from an
 * opened output to the receiver; mailboxes let the test thread wait for what arrives on other
 * threads. The tests also cover timing, size limits, device changes and closing under load.
 * Connections are locals of each test, so they are gone before the rig they came from.
 */
#include "platform/jack/jack_midi_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "jack_harness/jack_test_server.h"
#include "jack_harness/probe_clients.h"
#include "support/alloc_counter.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using test::BytesOf;
using test::Sysex;
using test::TBytes;
using test::TMailbox;
using test::TReceiver;
using test::TSender;
using test::TTimedMessage;

// The index holds for the current device list only; -1 means that the name is not listed.
int IndexOf(const TMidiSystem& midi, TMidiDirection direction, const std::string& name) {
  for (int i = 0; i < midi.DeviceCount(direction); ++i) {
    if (midi.DeviceName(direction, i) == name) return i;
  }
  return -1;
}

// A private server, a sending and a receiving client standing for devices, and the system.
struct TJackRig {
  // The server comes first because the clients need it, and members are destroyed in reverse, so
  // it also goes last. The probes precede midi, so their ports already exist when it is built.
  test::TJackTestServer server;
  TSender sender{"probe-send"};
  TReceiver receiver{"probe-receive"};
  TJackMidiSystem midi{"korvane-test"};
};

class JackMidiSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::kJackHiddenFromThreadSanitizer) GTEST_SKIP() << test::kThreadSanitizerSkip;
    // Created here and not as a plain member, so a skipped test starts no server.
    rig = std::make_unique<TJackRig>();
  }

  std::unique_ptr<TMidiInputConnection> OpenSender(TMidiInputHandlers handlers) {
    const int index = IndexOf(rig->midi, TMidiDirection::Input, rig->sender.PortName());
    EXPECT_GE(index, 0);
    auto input = rig->midi.OpenInput(index, std::move(handlers));
    input->Start();
    return input;
  }
  std::unique_ptr<TMidiOutputConnection> OpenReceiver() {
    const int index = IndexOf(rig->midi, TMidiDirection::Output, rig->receiver.PortName());
    EXPECT_GE(index, 0);
    return rig->midi.OpenOutput(index);
  }

  std::unique_ptr<TJackRig> rig;
};

TEST_F(JackMidiSystem, ListsTheOtherClientsPortsButNotItsOwn) {
  EXPECT_EQ(rig->midi.BackendName(), "jack");
  ASSERT_EQ(rig->midi.DeviceCount(TMidiDirection::Input), 1);
  EXPECT_EQ(rig->midi.DeviceName(TMidiDirection::Input, 0), rig->sender.PortName());
  ASSERT_EQ(rig->midi.DeviceCount(TMidiDirection::Output), 1);
  EXPECT_EQ(rig->midi.DeviceName(TMidiDirection::Output, 0), rig->receiver.PortName());

  const auto input = OpenSender({});
  const auto output = OpenReceiver();
  // The system's own two ports exist by now, and a new scan must still count one device each way.
  rig->midi.ScanDevices();
  EXPECT_EQ(rig->midi.DeviceCount(TMidiDirection::Input), 1);
  EXPECT_EQ(rig->midi.DeviceCount(TMidiDirection::Output), 1);
  EXPECT_FALSE(rig->midi.PollDevices());
}

TEST_F(JackMidiSystem, OpeningAnInputTwiceOrAVanishedDeviceFails) {
  const auto input = OpenSender({});
  try {
    rig->midi.OpenInput(0, {});
    ADD_FAILURE() << "opened twice";
  } catch (const EMidiSystemError& error) {
    EXPECT_EQ(error.Code(), TMidiSystemErrorCode::InUse);
  }
  // Closed first, so that the next failure is due to the missing port and not to the input being
  // in use.
  input->Close();
  rig->sender.RemovePort();
  try {
    // No scan has run since the port went, so index 0 is still in the list and opening itself has
    // to notice the loss.
    rig->midi.OpenInput(0, {});
    ADD_FAILURE() << "opened a device that is gone";
  } catch (const EMidiSystemError& error) {
    EXPECT_EQ(error.Code(), TMidiSystemErrorCode::NoSuchDevice);
  }
}

TEST_F(JackMidiSystem, ShortMessagesPassBothWays) {
  TMailbox<uint32_t> shorts;
  const auto input = OpenSender({[&](uint32_t message) { shorts.Put(message); }, {}});
  const auto output = OpenReceiver();

  rig->sender.Send({{5, {0x90, 0x40, 0x7F}}, {9, {0xC2, 0x05}}, {9, {0xF8}}});
  // The first byte of a message is the lowest: 90 40 7F becomes 0x7F4090, and the two bytes C2 05
  // become 0x05C2.
  EXPECT_EQ(shorts.WaitFor(3), (std::vector<uint32_t>{0x7F4090, 0x05C2, 0xF8}));

  EXPECT_TRUE(output->SendShort(0x7F4080));
  // The length follows from the status byte, not from the value: 0x01E0 has to leave as E0 01 00.
  EXPECT_TRUE(output->SendShort(0x01E0));  // a pitch bend with a zero second data byte
  EXPECT_EQ(BytesOf(rig->receiver.received.WaitFor(2)),
            (std::vector<TBytes>{{0x80, 0x40, 0x7F}, {0xE0, 0x01, 0x00}}));
}

// Like a direct connection: the handler's send leaves in the cycle and at the frame at which
// the message came in, and allocates nothing.
TEST_F(JackMidiSystem, AHandlerSendLandsInTheSameCycleAtTheSameFrame) {
  // Opened before the input, whose handler uses it, and therefore destroyed after it.
  const auto output = OpenReceiver();
  std::atomic<size_t> allocations{0};
  std::atomic<int> refused{0};
  const auto input = OpenSender({[&](uint32_t message) {
                                   // Counts allocations from here to the end of the send, on the
                                   // thread that runs the handler.
                                   const test::TAllocationCounter counter;
                                   // 9c nn vv becomes Bc nn vv.
                                   if (!output->SendShort((message & ~0xF0u) | 0xB0u)) ++refused;
                                   allocations += counter.Count();
                                 },
                                 {}});

  rig->sender.Send({{0, {0x90, 0x40, 0x7F}}, {17, {0x91, 0x41, 0x10}}, {63, {0x9F, 0x42, 0x00}}});
  const auto sent = rig->sender.sent.WaitFor(3);
  const auto received = rig->receiver.received.WaitFor(3);
  ASSERT_EQ(sent.size(), 3u);
  ASSERT_EQ(received.size(), 3u);
  for (size_t i = 0; i < sent.size(); ++i) {
    // The expected message is built from what the sender recorded: 91 41 10 at some frame must
    // arrive as B1 41 10 at that same frame.
    TBytes mapped = sent[i].Bytes;
    mapped[0] = static_cast<uint8_t>((mapped[0] & 0x0F) | 0xB0);
    EXPECT_EQ(received[i], (TTimedMessage{sent[i].Frame, mapped})) << i;
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(refused, 0);
}

TEST_F(JackMidiSystem, SysexOfOneKilobyteArrivesWholeBothWays) {
  TMailbox<TBytes> longs;
  const auto input = OpenSender(
      {{}, [&](std::span<const uint8_t> data) { longs.Put(TBytes(data.begin(), data.end())); }});
  const auto output = OpenReceiver();
  const TBytes sysex = Sysex(1024);

  rig->sender.Send({{3, sysex}});
  EXPECT_EQ(longs.WaitFor(1), std::vector<TBytes>{sysex});

  EXPECT_TRUE(output->SendLong(sysex));
  EXPECT_EQ(BytesOf(rig->receiver.received.WaitFor(1)), std::vector<TBytes>{sysex});
}

TEST_F(JackMidiSystem, SysexUpToThePortBufferPassesWholeAndLongerIsRefused) {
  const auto output = OpenReceiver();
  const size_t max = output->MaxLongMessage();
  EXPECT_GE(max, 1000u);  // what the chunked sends of the ports need
  // One byte over the limit is refused as a whole; the receiver's first message below has to be
  // the largest one, with no remains of this one.
  EXPECT_FALSE(output->SendLong(Sysex(max + 1)));
  const TBytes largest = Sysex(max);
  EXPECT_TRUE(output->SendLong(largest));
  EXPECT_EQ(BytesOf(rig->receiver.received.WaitFor(1)), std::vector<TBytes>{largest});
}

TEST_F(JackMidiSystem, SendsFromOtherThreadsArriveAllAndInOrder) {
  const auto output = OpenReceiver();
  std::vector<TBytes> expected;
  for (int n = 0; n < 3000; ++n) {
    // The number is spread over two data bytes of seven bits, so n = 2999 gives 23 and 55. Every
    // message is different, which makes a loss, a repeat or a swap visible.
    TBytes message{0x90, static_cast<uint8_t>(n >> 7), static_cast<uint8_t>(n & 0x7F)};
    // A refused message is tried again before the next one is built, which keeps the order.
    while (!output->SendLong(message))
      std::this_thread::yield();  // queue full: next cycle
    expected.push_back(message);
  }
  EXPECT_EQ(BytesOf(rig->receiver.received.WaitFor(expected.size())), expected);
}

TEST_F(JackMidiSystem, UnpluggingIsReportedAsADeviceChange) {
  std::mutex mutex;
  std::condition_variable changed;
  int reports = 0;
  rig->midi.SetDevicesChangedHandler([&] {
    std::lock_guard lock(mutex);
    ++reports;
    changed.notify_all();
  });
  const auto input = OpenSender({});  // our own port's registration is no news
  rig->sender.RemovePort();
  {
    std::unique_lock lock(mutex);
    // Any number of reports will do, since one change may be announced more than once.
    EXPECT_TRUE(changed.wait_for(lock, test::kProbePatience, [&] { return reports > 0; }));
  }
  rig->midi.ScanDevices();
  EXPECT_EQ(IndexOf(rig->midi, TMidiDirection::Input, rig->sender.PortName()), -1);
  // The handler refers to locals of this test, which are destroyed before the rig.
  rig->midi.SetDevicesChangedHandler(nullptr);
}

// Closing races the process thread and other senders: nothing runs after Close returns.
TEST_F(JackMidiSystem, ClosingWhileMessagesFlowIsSafe) {
  for (int round = 0; round < 5; ++round) {
    const auto output = OpenReceiver();
    std::atomic<bool> closed{false};
    std::atomic<int> lateCalls{0};
    auto input = OpenSender({[&](uint32_t message) {
                               // The flag is set only after Close has returned, so a handler call
                               // that sees it came too late.
                               if (closed) ++lateCalls;
                               output->SendShort(message);
                             },
                             {}});
    std::atomic<bool> stop{false};
    // Feeds both directions at once: the sender drives the input's handler while this thread also
    // competes with the handler for the output.
    std::thread feeder([&] {
      while (!stop) {
        rig->sender.Send({{1, {0x90, 0x40, 0x7F}}, {2, {0x80, 0x40, 0x00}}});
        output->SendShort(0x7F4191);
        std::this_thread::sleep_for(200us);
      }
    });
    std::this_thread::sleep_for(20ms);
    input->Close();
    closed = true;
    // The feeder is still sending, so this close competes with SendShort on another thread.
    output->Close();
    EXPECT_FALSE(output->SendShort(0x7F4090));
    stop = true;
    // Joined before the round ends, because the feeder uses the output and the stop flag of this
    // round.
    feeder.join();
    EXPECT_EQ(lateCalls, 0);
    rig->midi.ScanDevices();
  }
}

}  // namespace
}  // namespace korvane
