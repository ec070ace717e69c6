/*
 * Exercises the in-process virtual bus from both ends: the program's side through handles from
 * Connect, and the far side through PeerSend and PeerReceive, which go by port name. The first
 * fixture adds its two ports to a bus built without stored ports. Its tests share one record and
 * one buffer, so a long message's bytes must be checked before the next receive overwrites them.
 * The second fixture keeps a port list in a temporary file, which one bus saves through a callback
 * and the next bus is built from.
 */
#include "platform/loopback/in_process_virtual_bus.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/virtual_bus_port_list.h"
#include "support/alloc_counter.h"
#include "support/temp_dir.h"

namespace korvane {
namespace {

using TBytes = std::vector<uint8_t>;
constexpr auto kWrite = TVirtualPortKind::Write;
constexpr auto kRead = TVirtualPortKind::Read;

// A bus with one pair: "Synth" the program writes to, "Keys" it reads from.
class InProcessVirtualBus : public ::testing::Test {
 protected:
  InProcessVirtualBus() {
    // The order matters: this port becomes number 0 and the next one number 1. EXPECT is used
    // because an ASSERT cannot return from a constructor.
    EXPECT_EQ(bus.AddPort(out), kVirtualOk);
    EXPECT_EQ(bus.AddPort(in), kVirtualOk);
  }

  int Receive(TVirtualBusHandle handle) {
    // The record is set up again on each call, since a test may have left it with another buffer
    // or a smaller capacity.
    record.Buffer = buffer.data();
    record.Capacity = kVirtualReceiveCapacity;
    return bus.Receive(handle, record);
  }

  TInProcessVirtualBus bus{{}, {}, std::chrono::milliseconds(5)};
  TVirtualBusPortInfo out{kWrite, "Owner0000", "Synth", ""};
  TVirtualBusPortInfo in{kRead, "Owner0001", "", "Keys"};
  std::array<uint8_t, kVirtualReceiveCapacity> buffer{};
  TVirtualReceiveRecord record;
};

TEST_F(InProcessVirtualBus, ListsItsPortsByNumber) {
  ASSERT_EQ(bus.PortCount(), 2);
  TVirtualBusPortInfo info;
  ASSERT_EQ(bus.PortInfo(1, info), kVirtualOk);
  EXPECT_EQ(info, in);
  EXPECT_EQ(bus.PortInfo(2, info), kVirtualNoSuchPort);
  EXPECT_EQ(bus.PortInfo(-1, info), kVirtualNoSuchPort);
}

TEST_F(InProcessVirtualBus, RefusesDuplicateOwnerIdsAndNamelessSides) {
  EXPECT_EQ(bus.AddPort(out), kVirtualAlreadyExists);
  // A Read port carries its name in the last field. Here only the other name is filled in, so the
  // side that would be read has none.
  EXPECT_EQ(bus.AddPort({kRead, "Owner0002", "Synth", ""}), kVirtualInvalidParameter);
  EXPECT_EQ(bus.PortCount(), 2);
}

TEST_F(InProcessVirtualBus, CarriesShortAndLongMessagesBothWays) {
  TVirtualBusHandle writer = 0, reader = 0;
  ASSERT_EQ(bus.Connect(out, writer), kVirtualOk);
  ASSERT_EQ(bus.Connect(in, reader), kVirtualOk);
  // Short messages are packed low byte first: 0x403C90 goes out as 90 3C 40.
  EXPECT_EQ(bus.SendShort(writer, 0x403C90), kVirtualOk);
  const TBytes sysex{0xF0, 0x7E, 0x01, 0xF7};
  EXPECT_EQ(bus.SendLong(writer, sysex), kVirtualOk);
  EXPECT_EQ(bus.PeerReceive("Synth"), (TBytes{0x90, 0x3C, 0x40}));
  EXPECT_EQ(bus.PeerReceive("Synth"), sysex);
  // An empty queue gives nullopt, which stays distinct from a message.
  EXPECT_EQ(bus.PeerReceive("Synth"), std::nullopt);

  ASSERT_TRUE(bus.PeerSend("Keys", TBytes{0xB0, 0x07, 0x64}));
  ASSERT_TRUE(bus.PeerSend("Keys", sysex));
  ASSERT_EQ(Receive(reader), kVirtualOk);
  EXPECT_EQ(record.Kind, 1);
  // B0 07 64 arrives as 0xB0 | 0x07 << 8 | 0x64 << 16. Kind 1 puts the message in Short, kind 2
  // puts it in the buffer with its size in Length.
  EXPECT_EQ(record.Short, 0x6407B0u);
  ASSERT_EQ(Receive(reader), kVirtualOk);
  EXPECT_EQ(record.Kind, 2);
  EXPECT_EQ(TBytes(buffer.begin(), buffer.begin() + record.Length), sysex);
  EXPECT_EQ(Receive(reader), kVirtualNoMoreData);
}

TEST_F(InProcessVirtualBus, SidesOnlyWorkInTheirDirection) {
  TVirtualBusHandle writer = 0, reader = 0;
  ASSERT_EQ(bus.Connect(out, writer), kVirtualOk);
  ASSERT_EQ(bus.Connect(in, reader), kVirtualOk);
  // A live handle used in the wrong direction has its own error code, distinct from the one for an
  // unknown handle such as 99.
  EXPECT_EQ(bus.SendShort(reader, 0x90), kVirtualNotForOutput);
  EXPECT_EQ(Receive(writer), kVirtualNotForInput);
  EXPECT_EQ(bus.SendShort(99, 0x90), kVirtualInvalidHandle);
  // The far side can only feed ports the program reads from, and "Synth" is one it writes to.
  EXPECT_FALSE(bus.PeerSend("Synth", TBytes{0x90, 1, 2}));
}

TEST_F(InProcessVirtualBus, AConnectedPortIsNotRemoved) {
  TVirtualBusHandle reader = 0;
  ASSERT_EQ(bus.Connect(in, reader), kVirtualOk);
  EXPECT_EQ(bus.RemovePort(in), kVirtualStillConnected);
  // The handle has to go before the port can. A second Disconnect finds the handle already gone.
  ASSERT_EQ(bus.Disconnect(reader), kVirtualOk);
  EXPECT_EQ(bus.Disconnect(reader), kVirtualInvalidHandle);
  EXPECT_EQ(bus.RemovePort(in), kVirtualOk);
  EXPECT_EQ(bus.RemovePort(in), kVirtualNoSuchPort);
  EXPECT_EQ(bus.PortCount(), 1);
}

// The receiver waits without spinning until the message comes, however late.
TEST_F(InProcessVirtualBus, ReceiveWaitsForAMessageAndDisconnectEndsTheWait) {
  TVirtualBusHandle reader = 0;
  ASSERT_EQ(bus.Connect(in, reader), kVirtualOk);
  std::thread sender([&] { bus.PeerSend("Keys", TBytes{0xC0, 0x05}); });
  int result = kVirtualNoMoreData;
  // The sender may start after the first wait has run out, so NoMoreData here means "not yet" and
  // the wait is repeated.
  while (result == kVirtualNoMoreData)
    result = Receive(reader);
  sender.join();
  EXPECT_EQ(result, kVirtualOk);
  // For a two-byte message the unused third byte is zero: C0 05 gives 0x0005C0.
  EXPECT_EQ(record.Short, 0x05C0u);

  ASSERT_EQ(bus.Disconnect(reader), kVirtualOk);
  EXPECT_EQ(Receive(reader), kVirtualInvalidHandle);
}

TEST_F(InProcessVirtualBus, SendingAndReceivingAllocateNothing) {
  TVirtualBusHandle writer = 0, reader = 0;
  ASSERT_EQ(bus.Connect(out, writer), kVirtualOk);
  ASSERT_EQ(bus.Connect(in, reader), kVirtualOk);
  const TBytes note{0x90, 0x3C, 0x40};
  ASSERT_TRUE(bus.PeerSend("Keys", note));
  // Counting starts after the connects, the note vector and PeerSend, so their allocations are not
  // held against the bus.
  test::TAllocationCounter counter;
  EXPECT_EQ(bus.SendShort(writer, 0x403C90), kVirtualOk);
  EXPECT_EQ(Receive(reader), kVirtualOk);
  // Covers the path that finds no message, which must not allocate either.
  EXPECT_EQ(Receive(reader), kVirtualNoMoreData);
  EXPECT_EQ(counter.Count(), 0u);
}

TEST_F(InProcessVirtualBus, ATooSmallBufferKeepsTheMessage) {
  TVirtualBusHandle reader = 0;
  ASSERT_EQ(bus.Connect(in, reader), kVirtualOk);
  ASSERT_TRUE(bus.PeerSend("Keys", TBytes{0xF0, 1, 2, 3, 0xF7}));
  record.Buffer = buffer.data();
  // One byte short of the five-byte message. The record is filled by hand because the Receive
  // helper would offer the full capacity.
  record.Capacity = 4;
  EXPECT_EQ(bus.Receive(reader, record), kVirtualBufferTooSmall);
  // The helper restores the full capacity, and the same message now arrives whole, all five bytes.
  EXPECT_EQ(Receive(reader), kVirtualOk);
  EXPECT_EQ(record.Length, 5);
}

class VirtualBusPortList : public ::testing::Test {
 protected:
  // Must stay declared before file, whose initializer calls it.
  const test::TTempDir folder;
  const std::string file = folder.File("virtual_ports");
};

TEST_F(VirtualBusPortList, AddedPortsComeBackWithTheNextBus) {
  const auto save = [&](const std::vector<TVirtualBusPortInfo>& ports) {
    SaveVirtualBusPortList(file, ports);
  };
  // Tab and newline separate fields and lines in the list file, so these names survive only if
  // they are escaped, and the backslash with them.
  const TVirtualBusPortInfo odd{kRead, "Own\ter\\1", "", "Line\nbreak\r"};
  {
    TInProcessVirtualBus bus(LoadVirtualBusPortList(file), save);
    ASSERT_EQ(bus.AddPort({kWrite, "Owner0000", "Velk's Korvane 1", ""}), kVirtualOk);
    ASSERT_EQ(bus.AddPort(odd), kVirtualOk);
    // Added and removed again so that the removal has to reach the file too; otherwise the next
    // bus would count three ports.
    ASSERT_EQ(bus.AddPort({TVirtualPortKind::Both, "Owner0002", "A", "B"}), kVirtualOk);
    ASSERT_EQ(bus.RemovePort({TVirtualPortKind::Both, "Owner0002", "A", "B"}), kVirtualOk);
  }
  TInProcessVirtualBus bus(LoadVirtualBusPortList(file), save);
  ASSERT_EQ(bus.PortCount(), 2);
  TVirtualBusPortInfo info;
  bus.PortInfo(0, info);
  EXPECT_EQ(info, (TVirtualBusPortInfo{kWrite, "Owner0000", "Velk's Korvane 1", ""}));
  bus.PortInfo(1, info);
  EXPECT_EQ(info, odd);
}

TEST_F(VirtualBusPortList, AMissingFileIsEmptyAndBadLinesAreSkipped) {
  EXPECT_TRUE(LoadVirtualBusPortList(file).empty());
  // The first line has four fields but kind 9, the second has only three fields, and the third is
  // complete. Its empty field is a valid empty name, not a missing one.
  std::ofstream(file) << "9\tX\tA\tB\n1\tonly three\tA\n2\tOwner\t\tIn\n";
  EXPECT_EQ(LoadVirtualBusPortList(file),
            (std::vector<TVirtualBusPortInfo>{{kRead, "Owner", "", "In"}}));
}

}  // namespace
}  // namespace korvane
