/*
 * Checks the entry list behind a preset: index and name validation, change notifications,
 * ownership of removed entries, copying, and walking while another thread edits. The fixture
 * counts notifications, so the tests can tell a real change from a call that did nothing. Tracked
 * actions expose a live count that shows when entries are truly freed. The last test relies on the
 * list guard to keep entries valid during a walk.
 */
#include "engine/trans_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/translate_params.h"
#include "model_test_support.h"
#include "support/alloc_counter.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

using test::TTrackedAction;

class TransList : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RegisterModelTestActions();
    // Notifications must name this very list as sender. The counter is reset inside tests after
    // setup steps that raise notifications of their own.
    preset.OnChange = [this](TTransList& sender) {
      EXPECT_EQ(&sender, &preset);
      ++changes;
    };
  }

  static TEntryRef Entry(const std::string& name) {
    // Both sides use the tracked action, so each entry adds 2 to the live count.
    TEntryRef entry = TEntryRef::Make("Trak", nullptr, "", "Trak");
    entry->Name = name;
    return entry;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < preset.Count(); ++i)
      names.push_back(preset.Get(i)->Name);
    return names;
  }

  TLockableTransList preset;
  int changes = 0;
};

TEST_F(TransList, InsertRejectsBadIndexAndUnnamedEntries) {
  EXPECT_EQ(preset.Add(Entry("a")), 0);
  EXPECT_EQ(preset.Insert(0, Entry("b")), 0);
  // An index equal to the count appends; with three entries in place, index 4 is already out of
  // range and gives -1.
  EXPECT_EQ(preset.Insert(2, Entry("c")), 2);
  EXPECT_EQ(changes, 3);

  EXPECT_EQ(preset.Insert(0, Entry("")), -1);
  EXPECT_EQ(preset.Insert(4, Entry("d")), -1);
  EXPECT_EQ(preset.Insert(-1, Entry("d")), -1);
  EXPECT_EQ(preset.Add(nullptr), -1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(preset.Get(3), nullptr);
  EXPECT_EQ(preset.Get(-1), nullptr);
}

TEST_F(TransList, ChangesIgnoreBadIndexes) {
  for (const char* name : {"a", "b", "c", "d"})
    preset.Add(Entry(name));
  changes = 0;
  // The target index applies after the entry was taken out: moving "a" from 0 to 2 in a, b, c, d
  // gives b, c, a, d.
  preset.Move(0, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "c", "a", "d"}));
  preset.Move(3, 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"d", "b", "c", "a"}));
  EXPECT_EQ(changes, 2);

  // Out-of-range indexes, a move onto itself and a null replacement must leave both the order and
  // the notification count alone.
  preset.Move(0, 4);
  preset.Move(-1, 0);
  preset.Move(1, 1);
  preset.Delete(4);
  preset.Replace(-1, Entry("x"));
  preset.Replace(0, nullptr);
  EXPECT_EQ(Names(), (std::vector<std::string>{"d", "b", "c", "a"}));
  EXPECT_EQ(changes, 2);
}

TEST_F(TransList, RemovedEntriesAreReleased) {
  int before = TTrackedAction::Live;
  for (const char* name : {"a", "b", "c"})
    preset.Add(Entry(name));
  EXPECT_EQ(TTrackedAction::Live, before + 6);

  // Stands in for a waiting execution: the list gives up its reference on Delete, but the actions
  // survive until this one is reset.
  TEntryRef queued = TEntryRef::Share(preset.Get(0));
  preset.Delete(0);
  EXPECT_EQ(TTrackedAction::Live, before + 6) << "held by a queued execution";
  queued.reset();
  EXPECT_EQ(TTrackedAction::Live, before + 4);

  // The replacement has a name but no tracked actions, so the count drops by the two of "b", from
  // 4 to 2.
  preset.Replace(0, TEntryRef::Make("x"));
  EXPECT_EQ(TTrackedAction::Live, before + 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"x", "c"}));

  TMidiAlias alias("keys", "device", kAliasMidiIn);
  TMidiAliasList ports;
  ports.Add(&alias);
  preset.SetDefaultInPorts(ports);
  preset.SetDefaultOutPorts(ports);
  changes = 0;
  // Entries and both port lists go in one call, and this raises a single notification.
  preset.Clear();
  EXPECT_EQ(TTrackedAction::Live, before);
  EXPECT_EQ(preset.Count(), 0);
  EXPECT_TRUE(preset.DefaultInPorts.Empty());
  EXPECT_TRUE(preset.DefaultOutPorts.Empty());
  EXPECT_EQ(changes, 1);
}

TEST_F(TransList, SettersNotifyOnlyRealChanges) {
  preset.SetName("Drums");
  preset.SetName("Drums");
  // SetName treats a change of case as a change, whereas NameEquals ignores case.
  preset.SetName("drums");
  EXPECT_EQ(changes, 2) << "names compare case-sensitively";
  EXPECT_TRUE(preset.NameEquals("DRUMS"));
  EXPECT_FALSE(preset.NameEquals("drum"));

  preset.SetPresetSwitchIgnore(true);
  preset.SetPresetSwitchIgnore(true);
  preset.SetActive(true);
  preset.SetActive(true);
  EXPECT_EQ(changes, 4);

  TMidiAlias a("a", "", kAliasMidiOut);
  TMidiAlias b("b", "", kAliasMidiOut);
  TMidiAliasList ab;
  ab.Add(&a);
  ab.Add(&b);
  TMidiAliasList ba;
  ba.Add(&b);
  ba.Add(&a);
  // The repeated b must not make the lists differ: they are compared by the aliases they contain,
  // not by order or repetition.
  ba.Add(&b);
  preset.SetDefaultOutPorts(ab);
  preset.SetDefaultOutPorts(ba);
  EXPECT_EQ(changes, 5) << "the same aliases in another order are no change";
  EXPECT_EQ(preset.DefaultOutPorts.Count(), 2u);
}

TEST_F(TransList, DisplayName) {
  EXPECT_EQ(preset.DisplayName(), "(unnamed)");
  preset.Name = "Live";
  EXPECT_EQ(preset.DisplayName(), "Live");
}

TEST_F(TransList, ActivationIsLoggedWithTheDisplayName) {
  TGlobalTranslateParams context;
  test::TLogMainThread logThread(context);
  test::TCaptureLog log;
  preset.Context = &context;
  // Happens before a log output is set, so this activation does not appear among the expected
  // lines.
  preset.SetActive(true);
  context.SetLogOutput(&log);
  preset.SetActive(false);
  preset.Name = "Pads";
  preset.SetActive(true);
  logThread.Deliver();
  EXPECT_EQ(log.Lines,
            (std::vector<std::string>{"Deactivated preset: (unnamed)", "Activated preset: Pads"}));
}

TEST_F(TransList, AssignClonesEntriesAndCopiesSettings) {
  TLockableTransList source;
  source.Add(Entry("one"));
  source.Add(Entry("two"));
  source.Name = "Source";
  source.PresetSwitchIgnore = true;
  int sourceChanges = 0;
  // Assign copies the handler as well, so this one is called with the copy as sender and the
  // fixture's own handler is replaced.
  source.OnChange = [&](TTransList& sender) {
    EXPECT_EQ(&sender, &preset);
    ++sourceChanges;
  };
  preset.Add(Entry("old"));

  preset.Assign(source);
  EXPECT_EQ(Names(), (std::vector<std::string>{"one", "two"}));
  EXPECT_NE(preset.Get(0), source.Get(0));
  EXPECT_EQ(preset.Name, "Source");
  EXPECT_TRUE(preset.PresetSwitchIgnore);
  EXPECT_FALSE(preset.Active);
  EXPECT_EQ(sourceChanges, 1) << "the copy raises the notification target it copied";

  TMidiAlias alias("keys", "", kAliasMidiIn);
  source.DefaultInPorts.Add(&alias);
  // The port setters notify too: one call from the first copy and two from this one make 3.
  preset.Assign(source);
  EXPECT_EQ(preset.DefaultInPorts.Count(), 1u);
  EXPECT_EQ(sourceChanges, 3) << "a copy with default ports raises a second notification";
}

TEST_F(TransList, WalkAllocatesNothing) {
  for (const char* name : {"a", "b"})
    preset.Add(Entry(name));
  int seen = 0;
  {
    // Counting starts before the guard is taken, so locking must not allocate either.
    test::TAllocationCounter counter;
    TTransListGuard walk(preset, false);
    for (int i = 0; i < preset.Count(); ++i)
      seen += preset.Get(i)->Active ? 1 : 0;
    EXPECT_EQ(counter.Count(), 0u);
  }
  EXPECT_EQ(seen, 2);
}

TEST_F(TransList, WalksOnOtherThreadsWhileTheListChanges) {
  auto walk = [this] {
    TTransListGuard guard(preset, false);
    // The count is read once under the guard; it stays valid because changes have to wait until
    // the guard is released.
    int count = preset.Count();
    for (int i = 0; i < count; ++i) {
      TTransMsg* entry = preset.Get(i);
      ASSERT_NE(entry, nullptr);
      EXPECT_FALSE(entry->Name.empty());
      EXPECT_EQ(entry->Incoming->GetKind(), kKindTimer);
    }
  };
  test::WalkWhileChanging(walk, [this] {
    for (int round = 0; round < 300; ++round) {
      // Adding first guarantees an entry at index 0 for the steps below, even in the round after
      // Clear emptied the list.
      preset.Add(Entry("e" + std::to_string(round)));
      preset.Replace(0, Entry("r"));
      preset.Move(0, preset.Count() - 1);
      if (round % 3 == 0) preset.Delete(0);
      if (round % 100 == 99) preset.Clear();
    }
  });
}

}  // namespace
}  // namespace korvane
