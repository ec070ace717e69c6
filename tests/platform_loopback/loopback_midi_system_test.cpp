/*
 * Plays both the program and the devices on an in-memory MIDI system. Connections are opened by
 * index in the last scan's listing, while injecting input and taking sent output go by device
 * name. The handlers have run by the time an inject call returns, so most tests check the results
 * at once without waiting. The last tests bring in a second thread to check what Close promises
 * while a send or a handler call is under way.
 */
#include "platform/loopback/loopback_midi_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/alloc_counter.h"

namespace korvane {
namespace {

using TBytes = std::vector<uint8_t>;
constexpr auto kIn = TMidiDirection::Input;
constexpr auto kOut = TMidiDirection::Output;

// A loopback with the inputs "Keys" and "Pads" and the output "Synth", listed.
class LoopbackMidiSystem : public ::testing::Test {
 protected:
  LoopbackMidiSystem() {
    // Indexes count per direction in the order added: "Keys" is input 0, "Pads" input 1 and
    // "Synth" output 0. The tests rely on these numbers.
    midi.AddDevice(kIn, "Keys");
    midi.AddDevice(kIn, "Pads");
    midi.AddDevice(kOut, "Synth");
    // Adding a device does not change the listing, so without this scan there would be no index to
    // open.
    midi.ScanDevices();
  }

  // Opens and starts "Keys", recording what reaches it.
  std::unique_ptr<TMidiInputConnection> OpenKeys() {
    auto input = midi.OpenInput(0, {[this](uint32_t message) { shorts.push_back(message); },
                                    [this](std::span<const uint8_t> data) {
                                      // The span is only a view of the message, so the bytes are
                                      // copied to outlast the call.
                                      longs.emplace_back(data.begin(), data.end());
                                    }});
    // Before Start an open input takes nothing, and Inject would return false.
    input->Start();
    return input;
  }

  TLoopbackMidiSystem midi;
  std::vector<uint32_t> shorts;
  std::vector<TBytes> longs;
};

TEST_F(LoopbackMidiSystem, ListingChangesOnlyWithScanAndPollReportsChangesOnce) {
  int reports = 0;
  midi.SetDevicesChangedHandler([&] { ++reports; });
  // The fixture has scanned since its last change, so there is nothing to report.
  EXPECT_FALSE(midi.PollDevices());

  ASSERT_TRUE(midi.AddDevice(kOut, "Drums"));
  EXPECT_FALSE(midi.AddDevice(kOut, "Drums"));
  ASSERT_TRUE(midi.RemoveDevice(kIn, "Keys"));
  EXPECT_FALSE(midi.RemoveDevice(kIn, "Keys"));
  EXPECT_EQ(midi.DeviceCount(kIn), 2);
  // The removed device keeps its name and index in the listing until the next scan.
  EXPECT_EQ(midi.DeviceName(kIn, 0), "Keys");

  // One device added and one removed make a single report, and polling again without a new change
  // gives none.
  EXPECT_TRUE(midi.PollDevices());
  EXPECT_FALSE(midi.PollDevices());
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(midi.DeviceCount(kIn), 2);  // still the last scan's listing

  midi.ScanDevices();
  EXPECT_EQ(midi.DeviceCount(kIn), 1);
  // "Pads" moved from index 1 to 0, so an index must not be kept across a scan.
  EXPECT_EQ(midi.DeviceName(kIn, 0), "Pads");
  EXPECT_EQ(midi.DeviceCount(kOut), 2);
  EXPECT_EQ(midi.DeviceName(kOut, 1), "Drums");
  EXPECT_EQ(midi.DeviceName(kOut, 2), "");
  EXPECT_EQ(midi.DeviceName(kOut, -1), "");
  // The scan took in changes already reported and is not a change itself.
  EXPECT_FALSE(midi.PollDevices());
  EXPECT_EQ(reports, 1);
}

TEST_F(LoopbackMidiSystem, OpenFailuresNameTheirCause) {
  const auto openFails = [](auto open, TMidiSystemErrorCode code) {
    try {
      open();
      // An open that succeeds throws nothing, so without this line the test would pass unnoticed.
      ADD_FAILURE() << "opened";
    } catch (const EMidiSystemError& error) {
      EXPECT_EQ(error.Code(), code) << error.what();
    }
  };
  // With two inputs listed, 2 is the first index past the end.
  openFails([&] { midi.OpenInput(2, {}); }, TMidiSystemErrorCode::NoSuchDevice);
  openFails([&] { midi.OpenOutput(-1); }, TMidiSystemErrorCode::NoSuchDevice);

  const auto keys = midi.OpenInput(0, {});
  openFails([&] { midi.OpenInput(0, {}); }, TMidiSystemErrorCode::InUse);
  // Close alone frees the device; the connection object still exists when the input is opened
  // again.
  keys->Close();
  EXPECT_NO_THROW(midi.OpenInput(0, {}));

  // Gone since the listing was made.
  midi.RemoveDevice(kOut, "Synth");
  // Index 0 is still valid in the old listing, so opening has to check the device itself and not
  // just the range.
  openFails([&] { midi.OpenOutput(0); }, TMidiSystemErrorCode::NoSuchDevice);
}

TEST_F(LoopbackMidiSystem, InjectedMessagesReachOnlyAStartedOpenInput) {
  EXPECT_FALSE(midi.InjectShort("Keys", 0x7F4090));  // not open
  auto keys = midi.OpenInput(0, {[this](uint32_t message) { shorts.push_back(message); }, {}});
  EXPECT_FALSE(midi.InjectShort("Keys", 0x7F4090));  // not started
  keys->Start();
  EXPECT_TRUE(midi.InjectShort("Keys", 0x7F4090));
  EXPECT_FALSE(midi.InjectShort("Pads", 0x7F4091));
  EXPECT_FALSE(midi.InjectShort("Nobody", 0x7F4091));
  keys->Stop();
  EXPECT_FALSE(midi.InjectShort("Keys", 0x7F4092));
  // Started again so that the refusal after Close is due to Close and not to the earlier Stop.
  keys->Start();
  keys->Close();
  EXPECT_FALSE(midi.InjectShort("Keys", 0x7F4093));
  EXPECT_EQ(shorts, std::vector<uint32_t>{0x7F4090});
}

TEST_F(LoopbackMidiSystem, RawMessagesAreSortedIntoShortAndLong) {
  struct TCase {
    TBytes Raw;
    std::vector<uint32_t> Shorts;
    std::vector<TBytes> Longs;
  };
  // In these rows a message that starts with a status byte other than F0 or F7 becomes a short
  // one, packed low byte first: 90 40 7F gives 0x7F4090. A start with F0, F7 or a data byte makes
  // it long, and an empty message reaches neither handler.
  const TCase cases[] = {
      {{0x90, 0x40, 0x7F}, {0x7F4090}, {}},
      {{0xC3, 0x05}, {0x05C3}, {}},
      {{0xF8}, {0xF8}, {}},
      {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, {}, {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}},
      {{0x11, 0x22, 0xF7}, {}, {{0x11, 0x22, 0xF7}}},  // the rest of a split message
      {{0xF7}, {}, {{0xF7}}},
      {{}, {}, {}},
  };
  const auto keys = OpenKeys();
  for (const auto& c : cases) {
    // The input stays open over all rows, so the results of the row before must go first.
    shorts.clear();
    longs.clear();
    midi.Inject("Keys", c.Raw);
    EXPECT_EQ(shorts, c.Shorts);
    EXPECT_EQ(longs, c.Longs);
  }
}

TEST_F(LoopbackMidiSystem, SentMessagesAreReadBackInOrderWithTheirOwnLength) {
  const auto synth = midi.OpenOutput(0);
  const TBytes sysex{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
  EXPECT_TRUE(synth->SendShort(0x7F4090));
  EXPECT_TRUE(synth->SendShort(0xFFFF05C3));  // two bytes; the rest is ignored
  EXPECT_TRUE(synth->SendShort(0xF8));
  EXPECT_FALSE(synth->SendShort(0x7F40));  // no status byte
  EXPECT_TRUE(synth->SendLong(sysex));
  EXPECT_FALSE(synth->SendLong({}));
  // One byte over the limit is refused whole, not cut short.
  EXPECT_FALSE(synth->SendLong(TBytes(synth->MaxLongMessage() + 1, 0)));

  // The refused sends must leave no trace among the accepted ones.
  const std::vector<TBytes> expected{{0x90, 0x40, 0x7F}, {0xC3, 0x05}, {0xF8}, sysex};
  EXPECT_EQ(midi.TakeSent("Synth"), expected);
  EXPECT_TRUE(midi.TakeSent("Synth").empty());
  EXPECT_TRUE(midi.TakeSent("Nobody").empty());

  synth->Close();
  EXPECT_FALSE(synth->SendShort(0x7F4090));
  EXPECT_TRUE(midi.TakeSent("Synth").empty());
}

// What one output sent is not grouped before what another sent later.
TEST_F(LoopbackMidiSystem, AllSentMessagesComeBackInTheOrderSentAcrossOutputs) {
  midi.AddDevice(kOut, "Drums");
  // "Drums" can be opened as output 1 only after this scan.
  midi.ScanDevices();
  const auto synth = midi.OpenOutput(0);
  const auto drums = midi.OpenOutput(1);
  const TBytes sysex{0xF0, 0x7D, 0x01, 0xF7};
  ASSERT_TRUE(synth->SendShort(0x7F4090));
  ASSERT_TRUE(drums->SendShort(0x702499));
  ASSERT_TRUE(synth->SendLong(sysex));
  ASSERT_TRUE(drums->SendShort(0x002499));
  ASSERT_TRUE(synth->SendShort(0x004090));

  using TSent = TLoopbackMidiSystem::TSentMessage;
  std::vector<std::pair<std::string, TBytes>> sent;
  for (TSent& message : midi.TakeAllSent())
    sent.emplace_back(message.Output, message.Bytes);
  const std::vector<std::pair<std::string, TBytes>> expected{{"Synth", {0x90, 0x40, 0x7F}},
                                                             {"Drums", {0x99, 0x24, 0x70}},
                                                             {"Synth", sysex},
                                                             {"Drums", {0x99, 0x24, 0x00}},
                                                             {"Synth", {0x90, 0x40, 0x00}}};
  EXPECT_EQ(sent, expected);
  EXPECT_TRUE(midi.TakeAllSent().empty());
  ASSERT_TRUE(drums->SendShort(0xF8));
  // Both ways of reading drain the same messages: TakeAllSent left nothing behind, so only the new
  // F8 is found here.
  EXPECT_EQ(midi.TakeSent("Drums"), std::vector<TBytes>{{0xF8}}) << "read per output as well";
}

TEST_F(LoopbackMidiSystem, AFullOutputRefusesUntilReadAndARemovedOneTakesNothing) {
  const auto synth = midi.OpenOutput(0);
  const TBytes big(TLoopbackMidiSystem::kMaxLongMessage, 0x55);
  int taken = 0;
  // Ends only because an output holds a limited amount; the test does not depend on how much that
  // is.
  while (synth->SendLong(big))
    ++taken;
  EXPECT_GT(taken, 0);
  // Every accepted message is still there, and the refused one is not among them.
  EXPECT_EQ(midi.TakeSent("Synth").size(), static_cast<size_t>(taken));
  EXPECT_TRUE(synth->SendLong(big));

  midi.RemoveDevice(kOut, "Synth");
  EXPECT_FALSE(synth->SendShort(0x7F4090));
}

TEST_F(LoopbackMidiSystem, ConnectionsOutliveTheSystem) {
  auto other = std::make_unique<TLoopbackMidiSystem>();
  other->AddDevice(kOut, "Synth");
  other->AddDevice(kIn, "Keys");
  other->ScanDevices();
  const auto synth = other->OpenOutput(0);
  const auto keys = other->OpenInput(0, {});
  // Destroys the system while both connections are open. What they need to send and close must
  // therefore not be owned by the system alone.
  other.reset();
  EXPECT_TRUE(synth->SendShort(0x7F4090));
  keys->Close();
}

// What a real-time sender does: the handler of one input sends to an output.
TEST_F(LoopbackMidiSystem, SendingAndDeliveringAllocateNothing) {
  // Declared before keys because the input's handlers use it by reference. Locals are destroyed in
  // reverse order, so the input goes first.
  const auto synth = midi.OpenOutput(0);
  const auto keys =
      midi.OpenInput(0, {[&](uint32_t message) { synth->SendShort(message); },
                         [&](std::span<const uint8_t> data) { synth->SendLong(data); }});
  keys->Start();
  // Starts with a data byte, so it takes the long handler, while the short message below takes the
  // other.
  const TBytes sysex(300, 0x11);
  size_t allocations = 0;
  {
    test::TAllocationCounter counter;
    EXPECT_TRUE(midi.InjectShort("Keys", 0x7F4090));
    EXPECT_TRUE(midi.Inject("Keys", sysex));
    EXPECT_TRUE(synth->SendShort(0x7F4080));
    // Copied out so that the counter is gone before TakeSent builds its vectors.
    allocations = counter.Count();
  }
  EXPECT_EQ(allocations, 0u);
  // Two messages forwarded by the handlers and one sent directly.
  EXPECT_EQ(midi.TakeSent("Synth").size(), 3u);
}

// Regression guard for closing a port while another thread sends to it: sends racing the
// close either land or give false, and none runs after Close returned.
TEST_F(LoopbackMidiSystem, SendsRacingCloseAreSafe) {
  for (int round = 0; round < 20; ++round) {
    const auto synth = midi.OpenOutput(0);
    std::atomic<bool> closed{false};
    std::atomic<int> lateSends{0};
    std::thread sender([&] {
      while (!closed.load())
        synth->SendShort(0x7F4090);
      // closed is set only after Close has returned, so this send surely starts later and must be
      // refused.
      if (synth->SendShort(0x7F4090)) ++lateSends;
    });
    std::this_thread::yield();
    synth->Close();
    closed = true;
    sender.join();
    EXPECT_EQ(lateSends, 0);
    // Empties the output for the next round, where a full one would refuse sends for a reason
    // unrelated to closing.
    midi.TakeSent("Synth");
  }
}

TEST_F(LoopbackMidiSystem, CloseWaitsForTheHandlerCallInProgress) {
  std::promise<void> entered;
  std::atomic<bool> closing{false};
  std::atomic<bool> finished{false};
  auto keys = midi.OpenInput(0, {[&](uint32_t) {
                                   entered.set_value();
                                   // Holds the handler inside its call until the test is about to
                                   // close the input.
                                   while (!closing.load())
                                     std::this_thread::yield();
                                   // Gives a Close that does not wait time to return.
                                   std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                   finished = true;
                                 },
                                 {}});
  keys->Start();
  // Injecting runs the handler before it returns, so it needs its own thread; on this one, Close
  // would not be reached.
  std::thread injector([&] { midi.InjectShort("Keys", 0x7F4090); });
  entered.get_future().wait();
  // Must come before Close: the handler waits for this flag while Close waits for the handler, and
  // the other order would hang.
  closing = true;
  keys->Close();
  // A Close that did not wait would get here during the handler's sleep, with finished still
  // false.
  EXPECT_TRUE(finished.load());
  injector.join();
}

}  // namespace
}  // namespace korvane
