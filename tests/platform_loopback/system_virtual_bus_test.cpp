/*
 * Runs the system virtual bus on top of the loopback MIDI system, so that a test can work the
 * ports through bus handles and the devices behind them through Inject and TakeSent on the system.
 * A port's device carries the port's name. The bus keeps its ports in a list file, from which a
 * later bus on the same file makes them again. Connections are not part of that list and have to
 * be opened anew.
 */
#include "platform/linux/system_virtual_bus.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "support/loopback_system_bus.h"
#include "support/temp_dir.h"

namespace korvane {
namespace {

using TBytes = std::vector<uint8_t>;
constexpr auto kWrite = TVirtualPortKind::Write;
constexpr auto kRead = TVirtualPortKind::Read;

// Records what the bus delivers, with the bytes of long messages.
class TRecordingReceiver final : public TVirtualBusReceiver {
 public:
  void Received(const TVirtualReceiveRecord& record) override {
    // A short message always becomes three bytes, low byte first, so a two-byte one would end in
    // an extra 00. Long bytes are copied because the record only points at them.
    Messages.push_back(record.Kind == 1 ? TBytes{static_cast<uint8_t>(record.Short),
                                                 static_cast<uint8_t>(record.Short >> 8),
                                                 static_cast<uint8_t>(record.Short >> 16)}
                                        : TBytes(record.Buffer, record.Buffer + record.Length));
  }
  // No lock guards this, so it should be read only while no injection is running.
  std::vector<TBytes> Messages;
};

// A bus with one pair: "Synth" the program writes to, "Keys" it reads from; its list in a
// file of the test's own.
class SystemVirtualBus : public ::testing::Test {
 protected:
  SystemVirtualBus() {
    bus = std::make_unique<test::TLoopbackSystemBus>(system, file);
    EXPECT_EQ(bus->AddPort(out), kVirtualOk);
    EXPECT_EQ(bus->AddPort(in), kVirtualOk);
  }
  // Ends the bus while all other members still exist. Member order alone would destroy it before
  // system and the file name, but after the record and buffer.
  ~SystemVirtualBus() override { bus.reset(); }

  int Receive(TVirtualBusHandle handle) {
    record.Buffer = buffer.data();
    record.Capacity = kVirtualReceiveCapacity;
    return bus->Receive(handle, record);
  }
  std::vector<TVirtualBusPortInfo> Ports() const {
    // The parentheses make this a size: that many blank entries, each then filled by its port
    // number.
    std::vector<TVirtualBusPortInfo> ports(bus->PortCount());
    for (size_t i = 0; i < ports.size(); ++i)
      bus->PortInfo(static_cast<int>(i), ports[i]);
    return ports;
  }

  const test::TTempDir folder;
  const std::string file = folder.File("virtual_ports");
  TLoopbackMidiSystem system;
  std::unique_ptr<TVirtualBus> bus;
  TVirtualBusPortInfo out{kWrite, "Owner0000", "Synth", ""};
  TVirtualBusPortInfo in{kRead, "Owner0001", "", "Keys"};
  std::array<uint8_t, kVirtualReceiveCapacity> buffer{};
  TVirtualReceiveRecord record;
};

TEST_F(SystemVirtualBus, ConnectionsCarryMessagesAndRefuseWhatTheirSideCannot) {
  TVirtualBusHandle writer = 0, reader = 0, second = 0;
  ASSERT_EQ(bus->Connect(out, writer), kVirtualOk);
  ASSERT_EQ(bus->Connect(in, reader), kVirtualOk);
  // A port takes one connection at a time, and the refusal leaves the first one working.
  EXPECT_EQ(bus->Connect(in, second), kVirtualAlreadyConnected);
  // The whole description has to match. The name "Keys" with another owner id does not find the
  // port.
  EXPECT_EQ(bus->Connect({kRead, "Owner0009", "", "Keys"}, second), kVirtualNoSuchPort);
  EXPECT_EQ(bus->AddPort(out), kVirtualAlreadyExists);
  EXPECT_EQ(bus->AddPort({kRead, "Owner0002", "Synth", ""}), kVirtualInvalidParameter);

  EXPECT_EQ(bus->SendShort(writer, 0x403C90), kVirtualOk);
  const TBytes sysex{0xF0, 0x7E, 0x01, 0xF7};
  EXPECT_EQ(bus->SendLong(writer, sysex), kVirtualOk);
  EXPECT_EQ(system.TakeSent("Synth"), (std::vector<TBytes>{{0x90, 0x3C, 0x40}, sysex}));
  // The low byte 0x40 lacks the high bit of a status byte.
  EXPECT_EQ(bus->SendShort(writer, 0x40), kVirtualInvalidParameter);
  // One byte more than a receiver's buffer can hold is refused at the sending end.
  EXPECT_EQ(bus->SendLong(writer, TBytes(kVirtualReceiveCapacity + 1, 0)),
            kVirtualInvalidParameter);
  EXPECT_EQ(bus->SendShort(reader, 0x403C90), kVirtualNotForOutput);
  EXPECT_EQ(Receive(writer), kVirtualNotForInput);

  ASSERT_TRUE(system.Inject("Keys", sysex));
  ASSERT_EQ(Receive(reader), kVirtualOk);
  EXPECT_EQ(TBytes(buffer.begin(), buffer.begin() + record.Length), sysex);
  EXPECT_EQ(Receive(reader), kVirtualNoMoreData);

  ASSERT_TRUE(system.Inject("Keys", TBytes{0x80, 0x3C, 0x00}));  // left unread
  // Refused because the reader is still connected; the unread message stays queued until the
  // disconnect below.
  EXPECT_EQ(bus->RemovePort(in), kVirtualStillConnected);
  EXPECT_EQ(bus->Disconnect(reader), kVirtualOk);
  EXPECT_EQ(bus->Disconnect(reader), kVirtualInvalidHandle);
  EXPECT_EQ(Receive(reader), kVirtualInvalidHandle);
  EXPECT_FALSE(system.Inject("Keys", TBytes{0x90, 0x3C, 0x40}));  // nobody reads
  EXPECT_EQ(bus->Disconnect(writer), kVirtualOk);
  EXPECT_EQ(bus->SendShort(writer, 0x403C90), kVirtualInvalidHandle);
  // Zero, the value the tests give a handle before connecting, is not a valid handle.
  EXPECT_EQ(bus->Disconnect(0), kVirtualInvalidHandle);

  // A new reader gets nothing of what came before it.
  ASSERT_EQ(bus->Connect(in, reader), kVirtualOk);
  // The unread 80 3C 00 from before the disconnect would turn up here if the queue outlived its
  // connection.
  EXPECT_EQ(Receive(reader), kVirtualNoMoreData);
  EXPECT_EQ(bus->Disconnect(reader), kVirtualOk);
  EXPECT_EQ(bus->RemovePort(in), kVirtualOk);
  EXPECT_EQ(Ports(), std::vector<TVirtualBusPortInfo>{out});
}

TEST_F(SystemVirtualBus, AReceiverTakesTheMessagesOnTheInputThreadUntilDisconnect) {
  TVirtualBusHandle reader = 0, writer = 0;
  ASSERT_EQ(bus->Connect(in, reader), kVirtualOk);
  ASSERT_EQ(bus->Connect(out, writer), kVirtualOk);
  TRecordingReceiver receiver;
  // Only a reading connection can have a receiver, so the writer's handle is refused.
  EXPECT_FALSE(bus->DeliverTo(writer, receiver));
  ASSERT_TRUE(bus->DeliverTo(reader, receiver));

  const TBytes sysex{0xF0, 0x01, 0xF7};
  ASSERT_TRUE(system.Inject("Keys", TBytes{0x90, 0x3C, 0x40}));
  ASSERT_TRUE(system.Inject("Keys", sysex));
  EXPECT_EQ(receiver.Messages, (std::vector<TBytes>{{0x90, 0x3C, 0x40}, sysex}));
  // Messages handed to a receiver are not queued for Receive as well.
  EXPECT_EQ(Receive(reader), kVirtualNoMoreData);

  // The receiver is a local passed by reference and the bus outlives it, so the connection must
  // end before the test returns.
  EXPECT_EQ(bus->Disconnect(reader), kVirtualOk);
  EXPECT_FALSE(system.Inject("Keys", TBytes{0x90, 0x3C, 0x40}));
  EXPECT_EQ(receiver.Messages.size(), 2u);
  EXPECT_EQ(bus->Disconnect(writer), kVirtualOk);
}

TEST_F(SystemVirtualBus, TheNextBusMakesTheListedPortsAgain) {
  // Reset first, because the assignment alone would build the new bus while the old one still held
  // its ports and the list.
  bus.reset();
  bus = std::make_unique<test::TLoopbackSystemBus>(system, file);
  // Nothing was added to this bus, so both ports and their order come from the file.
  EXPECT_EQ(Ports(), (std::vector<TVirtualBusPortInfo>{out, in}));
  TVirtualBusHandle writer = 0;
  ASSERT_EQ(bus->Connect(out, writer), kVirtualOk);
  EXPECT_EQ(bus->SendShort(writer, 0xF8), kVirtualOk);
  // Shows that the device behind the port was made again, not just its entry in the list.
  EXPECT_EQ(system.TakeSent("Synth"), std::vector<TBytes>{{0xF8}});
  EXPECT_EQ(bus->Disconnect(writer), kVirtualOk);
}

// Ports that would not come back at the next start are not added, nor removed.
TEST_F(SystemVirtualBus, AListThatCannotBeWrittenLeavesThePortsAsTheyWere) {
  // With its folder gone the list file cannot be written, so both changes below have to fail.
  std::filesystem::remove_all(folder.Path());
  EXPECT_EQ(bus->AddPort({kWrite, "Owner0002", "Drums", ""}), kVirtualIoError);
  EXPECT_EQ(bus->RemovePort(in), kVirtualIoError);
  EXPECT_EQ(Ports(), (std::vector<TVirtualBusPortInfo>{out, in}));
  TVirtualBusHandle reader = 0;
  // The failed removal must leave a port that still works, not merely one that is still listed.
  ASSERT_EQ(bus->Connect(in, reader), kVirtualOk);
  EXPECT_EQ(bus->Disconnect(reader), kVirtualOk);
}

}  // namespace
}  // namespace korvane
