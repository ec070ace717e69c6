/*
 * Checks two steps in noticing that an ALSA device has gone. An address is read from the end of a
 * listed name, and a book of watched addresses takes announcements, sets the lost flag of each
 * connection concerned and tells whether the device list needs another scan.
 */
#include "platform/alsa/alsa_announce.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

TEST(AlsaAddress, IsReadFromTheEndOfAListedName) {
  // Both numbers must be present and purely decimal: "24:", ":0" and "2x:0" give no address.
  const std::pair<const char*, std::optional<TAlsaAddress>> cases[] = {
      {"Synth:Synth MIDI 1 24:0", TAlsaAddress{24, 0}},
      {"Midi Through:Midi Through Port-0 14:0", TAlsaAddress{14, 0}},
      {"Keys:out 128:3", TAlsaAddress{128, 3}},
      {"Keys:out", std::nullopt},
      {"Keys:out 24:", std::nullopt},
      {"Keys:out :0", std::nullopt},
      {"Keys:out 2x:0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, address] : cases)
    EXPECT_EQ(AlsaAddressOf(name), address) << name;
}

// Three open connections: two ports of one keyboard client and a synthesizer's port.
struct TWatched {
  // Declared first, because the flags below are initialised by calls on the book.
  TAlsaAnnounceBook book;
  TAlsaAnnounceBook::TLostFlag keysA = book.Watch({24, 0});
  TAlsaAnnounceBook::TLostFlag keysB = book.Watch({24, 1});
  TAlsaAnnounceBook::TLostFlag synth = book.Watch({130, 0});

  std::vector<bool> Lost() const { return {keysA->load(), keysB->load(), synth->load()}; }
};

TEST(AlsaAnnounceBook, TellsWhichConnectionsLostTheirDeviceAndWhenToRescan) {
  using K = TAlsaAnnounceKind;
  struct TCase {
    const char* What;
    TAlsaAnnounce Event;
    bool Changed;
    std::vector<bool> Lost;
  };
  // Port -1 stands for the whole client, so {24, -1} marks both keyboard ports but not 130:0. An
  // undone link is matched at either end: {130, 0} is found as the first address and {24, 0} as
  // the second.
  const TCase cases[] = {
      {"a device port goes", {K::PortExit, {24, 1}, {}}, true, {false, true, false}},
      {"a device is unplugged", {K::ClientExit, {24, -1}, {}}, true, {true, true, false}},
      {"a link to the device is undone",
       {K::PortUnsubscribed, {130, 0}, {129, 0}},
       true,
       {false, false, true}},
      {"a link from the device is undone",
       {K::PortUnsubscribed, {131, 0}, {24, 0}},
       true,
       {true, false, false}},
      {"another client's port goes", {K::PortExit, {25, 0}, {}}, true, {false, false, false}},
      {"another client goes", {K::ClientExit, {131, -1}, {}}, true, {false, false, false}},
      {"a device comes", {K::ClientStart, {140, -1}, {}}, true, {false, false, false}},
      {"a port comes", {K::PortStart, {140, 0}, {}}, true, {false, false, false}},
      {"a port is renamed", {K::PortChange, {24, 0}, {}}, true, {false, false, false}},
      {"a client is renamed", {K::ClientChange, {24, -1}, {}}, true, {false, false, false}},
      {"a link is made", {K::PortSubscribed, {24, 0}, {129, 0}}, false, {false, false, false}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Built anew for each case, since a flag set by an earlier event would spoil the next
    // comparison.
    TWatched watched;
    EXPECT_EQ(watched.book.Take(c.Event), c.Changed);
    EXPECT_EQ(watched.Lost(), c.Lost);
  }
}

// A device plugged in again under its old name has a new address: the connection to the old
// one stays lost, and a connection opened to the new one starts sound.
TEST(AlsaAnnounceBook, ADeviceBackUnderItsNameLeavesTheOldConnectionLost) {
  TAlsaAnnounceBook book;
  const auto before = book.Watch({24, 0});
  // The order of a replug: client 24 goes, then client 28 and its port come.
  book.Take({TAlsaAnnounceKind::ClientExit, {24, -1}, {}});
  book.Take({TAlsaAnnounceKind::ClientStart, {28, -1}, {}});
  book.Take({TAlsaAnnounceKind::PortStart, {28, 0}, {}});
  const auto after = book.Watch({28, 0});
  // The flag belongs to the address 24:0, so the arrival of 28:0 does not clear it.
  EXPECT_TRUE(before->load());
  EXPECT_FALSE(after->load());
}

}  // namespace
}  // namespace korvane
