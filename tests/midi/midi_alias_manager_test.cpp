/*
 * Drives the process-wide alias manager through lookup, change, deletion, notification, loading
 * and saving. Deleting an alias only sets its type to kAliasNone; the object and its index stay,
 * and new aliases go at the end. Slots therefore pile up from test to test, and the tests compare
 * with an index or count taken at run time, not with fixed numbers. The fixture's own listener
 * counts the notifications. Loading and saving go through a section store with numbered Name and
 * Device keys, where a device value is the type number, a colon and the device.
 */
#include <string>
#include <vector>

#include "alias_fixture.h"
#include "base/section_store.h"

namespace korvane {
namespace {

using test::AliasTest;

constexpr std::string_view kSection = "MIDI.alias";

TEST_F(AliasTest, LookupsSeparateTypesAndIgnoreCase) {
  const int in = manager.AddAlias("Pads", "Dev", kAliasMidiIn);
  const int out = manager.AddAlias("Pads", "Dev", kAliasMidiOut);
  // The same name under another type is a separate alias with its own index.
  EXPECT_EQ(out, in + 1);
  EXPECT_EQ(notifications, 2);

  EXPECT_EQ(manager.IndexOfAlias("pADS", kAliasMidiIn), in);
  EXPECT_EQ(manager.IndexOfAlias("PADS", kAliasMidiOut), out);
  EXPECT_EQ(manager.IndexOfAlias("Pads", kAliasSerial), -1);
  // The whole name must match; a prefix is not enough.
  EXPECT_EQ(manager.IndexOfAlias("Pad", kAliasMidiIn), -1);
  EXPECT_EQ(manager.IndexOfAlias("Pads", kAliasNone), -1);
  EXPECT_EQ(manager.FindOrCreateAlias("pads", kAliasMidiOut, true), manager.Alias(out));
  EXPECT_EQ(manager.IndexOf(manager.Alias(in)), in);
  EXPECT_EQ(manager.IndexOf(nullptr), -1);
  EXPECT_EQ(manager.Alias(-1), nullptr);
  // The count itself is one past the last index, so it gives null like -1.
  EXPECT_EQ(manager.Alias(manager.AliasCount()), nullptr);
  EXPECT_EQ(manager.CountOfType(kAliasMidiIn), 1);

  manager.DeleteAlias(in);
  EXPECT_EQ(manager.IndexOfAlias("Pads", kAliasMidiIn), -1) << "deleted aliases never match";
  EXPECT_EQ(manager.CountOfType(kAliasMidiIn), 0);
}

TEST_F(AliasTest, FindOrCreateAppendsAnUnboundAliasWithoutNotice) {
  const int count = manager.AliasCount();
  EXPECT_EQ(manager.FindOrCreateAlias("Fresh", kAliasMidiOut, false), nullptr);
  EXPECT_EQ(manager.AliasCount(), count);
  // The flag allows creation; without it, the call above returned null and left the count as it
  // was.
  TMidiAlias* alias = manager.FindOrCreateAlias("Fresh", kAliasMidiOut, true);
  ASSERT_NE(alias, nullptr);
  EXPECT_EQ(manager.IndexOf(alias), count);
  EXPECT_EQ(alias->Name, "Fresh");
  EXPECT_EQ(alias->Device, "");
  EXPECT_EQ(alias->AliasType, kAliasMidiOut);
  EXPECT_EQ(manager.FindOrCreateAlias("FRESH", kAliasMidiOut, false), alias);
  // Unlike AddAlias, this way of adding tells no listener, so one that mirrors the aliases will
  // not hear of it.
  EXPECT_EQ(notifications, 0);
}

TEST_F(AliasTest, DefineAliasComparesNameAndDeviceWithCase) {
  // There is no "Synth" to rename, so the alias is created directly as "Synth2", with one
  // notification.
  manager.DefineAlias("Synth", kAliasMidiOut, "Dev", "Synth2");
  const int index = manager.IndexOfAlias("Synth2", kAliasMidiOut);
  ASSERT_GE(index, 0) << "a missing alias is added under the new name";
  EXPECT_EQ(manager.IndexOfAlias("Synth", kAliasMidiOut), -1);
  EXPECT_EQ(notifications, 1);

  // The lookup ignores case and finds "Synth2". Name and device then equal the stored ones
  // exactly, so there is nothing to announce.
  manager.DefineAlias("SYNTH2", kAliasMidiOut, "Dev", "Synth2");
  EXPECT_EQ(notifications, 1) << "nothing changed";
  // A change of case alone counts as a change here, for the device as for the name below.
  // SetAliasDevice treats such a device as equal.
  manager.DefineAlias("Synth2", kAliasMidiOut, "dev", "Synth2");
  EXPECT_EQ(manager.Alias(index)->Device, "dev");
  EXPECT_EQ(notifications, 2);
  manager.DefineAlias("Synth2", kAliasMidiOut, "dev", "synth2");
  EXPECT_EQ(manager.Alias(index)->Name, "synth2");
  EXPECT_EQ(notifications, 3);
}

TEST_F(AliasTest, SetAliasDeviceIgnoresCaseOfTheDevice) {
  const int index = manager.SetAliasDevice("Keys", "Dev", kAliasMidiIn);
  EXPECT_EQ(manager.Alias(index)->Device, "Dev");
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(manager.SetAliasDevice("keys", "DEV", kAliasMidiIn), index);
  // The stored spelling stays "Dev", since "DEV" counts as the same device.
  EXPECT_EQ(manager.Alias(index)->Device, "Dev");
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(manager.SetAliasDevice("keys", "Other", kAliasMidiIn), index);
  EXPECT_EQ(manager.Alias(index)->Device, "Other");
  EXPECT_EQ(notifications, 2);
  // The type is part of the key: "Keys" as an output is a new alias, and the input keeps its own
  // index.
  EXPECT_NE(manager.SetAliasDevice("Keys", "Other", kAliasMidiOut), index);
}

TEST_F(AliasTest, GetAliasesForDeviceMatchesTypeAndDeviceIgnoringCase) {
  TMidiAlias* a = Make("A", "Dev", kAliasMidiIn);
  Make("B", "Dev", kAliasMidiOut);
  TMidiAlias* c = Make("C", "dEV", kAliasMidiIn);
  // Shares only its beginning with "Dev" and must not be found.
  Make("D", "Device", kAliasMidiIn);
  manager.DeleteAlias(manager.AddAlias("E", "Dev", kAliasMidiIn));

  TMidiAliasList list;
  // The call must replace what the list holds; if it appended, A would be there twice and the
  // count would be 3.
  list.Add(a);
  manager.GetAliasesForDevice("DEV", kAliasMidiIn, list);
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.Get(0), a);
  EXPECT_EQ(list.Get(1), c);
  // The deleted E now has the type kAliasNone, so comparing types alone could pick it up. Asking
  // for that type must still find nothing.
  manager.GetAliasesForDevice("Dev", kAliasNone, list);
  EXPECT_TRUE(list.Empty());
}

TEST_F(AliasTest, DeleteNotifiesOnlyWhenSomethingChanged) {
  const int index = manager.AddAlias("Gone", "Dev", kAliasMidiOut);
  // Set by hand, so that the reset to -1 on deletion can be seen.
  manager.Alias(index)->PortIndex = 2;
  notifications = 0;
  manager.DeleteAlias(index);
  EXPECT_EQ(manager.Alias(index)->AliasType, kAliasNone);
  EXPECT_EQ(manager.Alias(index)->PortIndex, -1);
  EXPECT_EQ(notifications, 1);
  // An alias already deleted and indexes on either side of the range are ignored without a
  // notification.
  manager.DeleteAlias(index);
  manager.DeleteAlias(-1);
  manager.DeleteAlias(manager.AliasCount());
  EXPECT_EQ(notifications, 1);

  Make("Kept", "", kAliasMidiIn);
  notifications = 0;
  manager.ClearAliases();
  EXPECT_EQ(notifications, 1);
  manager.ClearAliases();
  EXPECT_EQ(notifications, 1) << "nothing left to clear";
  // Clearing keeps all slots and only marks them as deleted.
  EXPECT_EQ(manager.CountOfType(kAliasNone), manager.AliasCount());
}

// Updates nest: the first EndUpdate leaves the outer update open, and the second sends one
// notification for all 20 additions.
TEST_F(AliasTest, UpdatesDeferToOneNotification) {
  manager.BeginUpdate();
  manager.BeginUpdate();
  for (int i = 0; i < 20; ++i)
    manager.AddAlias("Batch" + std::to_string(i), "", kAliasMidiIn);
  manager.EndUpdate();
  EXPECT_EQ(notifications, 0) << "still inside the outer update";
  manager.EndUpdate();
  EXPECT_EQ(notifications, 1);

  manager.BeginUpdate();
  manager.EndUpdate();
  EXPECT_EQ(notifications, 1) << "no change, no notice";
  manager.EndUpdate();
  manager.AddAlias("After", "", kAliasMidiIn);
  EXPECT_EQ(notifications, 2) << "an unmatched EndUpdate does not block later notices";
}

TEST_F(AliasTest, ListenersAreRemovedAndTheirSlotsReused) {
  std::vector<std::string> calls;
  const int first = manager.AddChangeListener([&](TMidiAliasManager&) { calls.push_back("1"); });
  const int second = manager.AddChangeListener([&](TMidiAliasManager&) { calls.push_back("2"); });
  manager.RemoveChangeListener(first);
  // Removing a handle twice, or one that was not handed out, has no effect.
  manager.RemoveChangeListener(first);
  manager.RemoveChangeListener(-1);
  manager.RemoveChangeListener(1000);
  const int third = manager.AddChangeListener([&](TMidiAliasManager&) { calls.push_back("3"); });
  // The freed slot is used again, so the old handle now stands for the new listener. A handle must
  // not be kept after its removal.
  EXPECT_EQ(third, first);

  Make("Ping", "", kAliasMidiIn);
  // Listeners are called in slot order, not in the order they were added: "3" took over the slot
  // before "2".
  EXPECT_EQ(calls, (std::vector<std::string>{"3", "2"}));
  EXPECT_EQ(notifications, 1);
  // The manager outlives the test, and these listeners refer to the local `calls`, so they must go
  // before it returns.
  manager.RemoveChangeListener(second);
  manager.RemoveChangeListener(third);
}

TEST_F(AliasTest, ListenerMayRemoveItselfAndAddOthersWhileCalled) {
  int selfCalls = 0;
  int addedCalls = 0;
  int added = -1;
  int self = -1;
  // Captured by reference, because the handle is known only once AddChangeListener has returned.
  self = manager.AddChangeListener([&](TMidiAliasManager& sender) {
    ++selfCalls;
    // The callback goes on using its captures after this, so the manager has to keep the running
    // function alive until it returns.
    sender.RemoveChangeListener(self);
    // Enough new records to move the listener storage.
    for (int i = 0; i < 16; ++i)
      added = sender.AddChangeListener([&](TMidiAliasManager&) { ++addedCalls; });
  });
  Make("Once", "", kAliasMidiIn);
  Make("Twice", "", kAliasMidiIn);
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(notifications, 2);
  // The second addition reaches all 16 new listeners. Whether the notification that added them
  // calls them too is left open, hence "at least".
  EXPECT_GE(addedCalls, 16);
  // The handles are taken to be 16 in a row: if the last is 16, this removes 16 down to 1. The
  // listeners refer to the local counter and must not outlive it.
  for (int handle = added; handle >= 0 && handle > added - 16; --handle)
    manager.RemoveChangeListener(handle);
}

TEST_F(AliasTest, LoadParsesDeviceValues) {
  struct TCase {
    std::string_view value;
    uint8_t type;
    std::string_view device;
  };
  // The value is split at its first colon, so "3:COM1:9600" keeps "COM1:9600" as the device. A
  // type that is not a whole number from 0 to 3, or is too large to parse, gives kAliasNone and
  // drops the device; "0:Dev" has a valid type and keeps it.
  const TCase cases[] = {
      {"2:Synth A", kAliasMidiOut, "Synth A"},
      {"1:", kAliasMidiIn, ""},
      {"3:COM1:9600", kAliasSerial, "COM1:9600"},
      {"0:Dev", kAliasNone, "Dev"},
      {"7:Dev", kAliasNone, ""},
      {"-1:Dev", kAliasNone, ""},
      {":Dev", kAliasNone, ""},
      {":", kAliasNone, ""},
      {"x:Dev", kAliasNone, ""},
      {"2x:Dev", kAliasNone, ""},
      {"99999999999:Dev", kAliasNone, ""},
      {"Dev", kAliasNone, ""},
      {"", kAliasNone, ""},
  };
  for (const TCase& c : cases) {
    TMemorySectionStore ini;
    ini.WriteString(kSection, "Name0", "Loaded");
    ini.WriteString(kSection, "Device0", c.value);
    manager.LoadAliases(ini);
    // Loaded aliases go behind the deleted ones, so the newest is the last.
    const TMidiAlias* alias = manager.Alias(manager.AliasCount() - 1);
    EXPECT_EQ(alias->Name, "Loaded") << c.value;
    EXPECT_EQ(alias->AliasType, c.type) << c.value;
    EXPECT_EQ(alias->Device, c.device) << c.value;
  }

  TMemorySectionStore ini;
  // A missing device key gives the same type as an empty value.
  ini.WriteString(kSection, "Name0", "No device key");
  manager.LoadAliases(ini);
  EXPECT_EQ(manager.Alias(manager.AliasCount() - 1)->AliasType, kAliasNone);
}

TEST_F(AliasTest, LoadReplacesAllAliasesWithOneNotification) {
  TMidiAlias* old = Make("Old", "Dev", kAliasMidiIn);
  notifications = 0;

  TMemorySectionStore ini;
  ini.WriteString(kSection, "Name0", "Keys");
  ini.WriteString(kSection, "Device0", "1:Keyboard");
  // An empty name is skipped and the scan goes on to Name2. A missing key, Name3 here, ends it, so
  // Name4 is not reached.
  ini.WriteString(kSection, "Name1", "");
  ini.WriteString(kSection, "Device1", "2:Skipped");
  ini.WriteString(kSection, "Name2", "Synth");
  ini.WriteString(kSection, "Device2", "2:Synth Dev");
  ini.WriteString(kSection, "Name4", "Behind a gap");
  ini.WriteString(kSection, "Device4", "2:Dev");
  const int count = manager.AliasCount();
  manager.LoadAliases(ini);

  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(old->AliasType, kAliasNone) << "the old object stays, deleted";
  // `old` was the last alias before the load and keeps its index; the two loaded ones follow at
  // `count` and `count + 1`.
  EXPECT_EQ(manager.IndexOf(old), count - 1);
  EXPECT_EQ(manager.AliasCount(), count + 2);
  EXPECT_EQ(manager.IndexOfAlias("keys", kAliasMidiIn), count);
  EXPECT_EQ(manager.IndexOfAlias("Synth", kAliasMidiOut), count + 1);
  EXPECT_EQ(manager.Alias(count + 1)->Device, "Synth Dev");
  EXPECT_EQ(manager.IndexOfAlias("Behind a gap", kAliasMidiOut), -1);

  // Even an empty store notifies, whereas ClearAliases with nothing to clear stays silent.
  manager.LoadAliases(TMemorySectionStore());
  EXPECT_EQ(notifications, 2) << "a load always notifies once";
}

TEST_F(AliasTest, SaveWritesLiveAliasesAndRemovesStaleKeys) {
  Make("In", "Keyboard", kAliasMidiIn);
  // Deleted between two live aliases, to show that saved numbers leave no gap: "Out" becomes
  // Name1.
  manager.DeleteAlias(manager.AddAlias("Deleted", "Dev", kAliasMidiOut));
  Make("Out", "Synth:2", kAliasMidiOut);
  Make("Com", "", kAliasSerial);

  TMemorySectionStore ini;
  // Six old pairs against three live aliases: 0 to 2 must be overwritten and 3 to 5 removed, or
  // the next load would bring them back.
  for (int n = 0; n < 6; ++n) {
    ini.WriteString(kSection, "Name" + std::to_string(n), "stale");
    ini.WriteString(kSection, "Device" + std::to_string(n), "1:stale");
  }
  ini.WriteString(kSection, "Device7", "1:orphan");
  manager.SaveAliases(ini);

  EXPECT_EQ(ini.ReadString(kSection, "Name0"), "In");
  EXPECT_EQ(ini.ReadString(kSection, "Device0"), "1:Keyboard");
  EXPECT_EQ(ini.ReadString(kSection, "Name1"), "Out");
  // The device has a colon of its own. It survives the reload below because only the first colon
  // separates the type.
  EXPECT_EQ(ini.ReadString(kSection, "Device1"), "2:Synth:2");
  EXPECT_EQ(ini.ReadString(kSection, "Name2"), "Com");
  EXPECT_EQ(ini.ReadString(kSection, "Device2"), "3:");
  for (int n = 3; n < 6; ++n) {
    EXPECT_FALSE(ini.ValueExists(kSection, "Name" + std::to_string(n))) << n;
    EXPECT_FALSE(ini.ValueExists(kSection, "Device" + std::to_string(n))) << n;
  }

  const int count = manager.AliasCount();
  manager.LoadAliases(ini);
  // The reload deletes the originals and appends three new aliases in saved order, so "Out" is at
  // `count + 1`.
  ASSERT_EQ(manager.AliasCount(), count + 3);
  const TMidiAlias* out = manager.Alias(count + 1);
  EXPECT_EQ(out->Name, "Out");
  EXPECT_EQ(out->Device, "Synth:2");
  EXPECT_EQ(out->AliasType, kAliasMidiOut);
  EXPECT_EQ(manager.Alias(count + 2)->AliasType, kAliasSerial);
}

}  // namespace
}  // namespace korvane
