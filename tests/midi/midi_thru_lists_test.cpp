/*
 * Checks the output lists that a MIDI thru reader uses while routes change. Rebuild turns the
 * router's routes into one list for each input entry below the given count, and a TReader keeps
 * the snapshot that was current when it was made. A rebuild under a live reader retires the old
 * snapshot instead of freeing it; Reclaim frees it after the reader has ended.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "midi/midi_thru_lists.h"
#include "router_fixture.h"
#include "support/alloc_counter.h"

namespace korvane {
namespace {

using test::RouterTest;

using ThruListsTest = RouterTest;

TEST_F(ThruListsTest, ListsFollowTheRoutesOfEachInputEntry) {
  TMidiThruLists thru;
  EXPECT_TRUE(TMidiThruLists::TReader(thru).For(0).Empty()) << "nothing built yet";

  TMidiAlias* x = Out("X");
  TMidiAlias* y = Out("Y");
  router.AddRoute(In("A", 0), x);
  router.AddRoute(In("B", 2), y);
  router.AddRoute(In("C", 2), x);
  // Entry 3 equals the count given to Rebuild, so this route is left out.
  router.AddRoute(In("Beyond", 3), y);
  thru.Rebuild(router, 3);

  const TMidiThruLists::TReader reader(thru);
  EXPECT_EQ(reader.For(0).Items(), (std::vector<TMidiAlias*>{x}));
  EXPECT_TRUE(reader.For(1).Empty());
  EXPECT_EQ(reader.For(2).Items(), (std::vector<TMidiAlias*>{y, x}));
  EXPECT_TRUE(reader.For(3).Empty()) << "only entries below the input count";
  EXPECT_TRUE(reader.For(-1).Empty());
}

TEST_F(ThruListsTest, ReaderKeepsItsSnapshotUntilItEnds) {
  TMidiAlias* a = In("A", 0);
  TMidiAlias* x = Out("X");
  router.AddRoute(a, x);
  TMidiThruLists thru;
  thru.Rebuild(router, 1);
  {
    const TMidiThruLists::TReader reader(thru);
    const TMidiAliasList& held = reader.For(0);
    router.ClearRoutes();
    thru.Rebuild(router, 1);
    EXPECT_EQ(thru.RetiredCount(), 1u) << "not freed under a reader";
    EXPECT_EQ(held.Items(), (std::vector<TMidiAlias*>{x}));
    EXPECT_TRUE(TMidiThruLists::TReader(thru).For(0).Empty()) << "a new reader sees the rebuild";
  }
  thru.Reclaim();
  EXPECT_EQ(thru.RetiredCount(), 0u);
  thru.Rebuild(router, 1);
  EXPECT_EQ(thru.RetiredCount(), 0u) << "a rebuild without readers frees at once";
}

TEST_F(ThruListsTest, ReadingAllocatesNothing) {
  router.AddRoute(In("A", 0), Out("X"));
  TMidiThruLists thru;
  thru.Rebuild(router, 1);
  size_t total = 0;
  // Starts after Rebuild, so only the reader is measured; For(7) shows that an entry out of range
  // allocates nothing either.
  test::TAllocationCounter counter;
  {
    const TMidiThruLists::TReader reader(thru);
    total = reader.For(0).Count() + reader.For(7).Count();
  }
  EXPECT_EQ(counter.Count(), 0u);
  EXPECT_EQ(total, 1u);
}

// Two alias bindings alternate for input entry 0: a reader must always meet one whole list.
TEST_F(ThruListsTest, ConcurrentReaderNeverSeesAHalfBuiltList) {
  TMidiAlias* a = In("A", 0);
  TMidiAlias* b = In("B", -1);
  TMidiAlias* x = Out("X");
  TMidiAlias* y = Out("Y");
  TMidiAlias* z = Out("Z");
  router.AddRoute(a, x);
  router.AddRoute(b, y);
  router.AddRoute(b, z);
  TMidiThruLists thru;
  thru.Rebuild(router, 1);

  std::atomic<bool> started{false};
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop.load()) {
      const TMidiThruLists::TReader scope(thru);
      const TMidiAliasList& list = scope.For(0);
      const bool whole = (list.Count() == 1 && list.Get(0) == x) ||
                         (list.Count() == 2 && list.Get(0) == y && list.Get(1) == z);
      if (!whole) torn.fetch_add(1);
      started.store(true);
    }
  });
  // Makes sure that the reader is running before the first rebuild replaces its lists.
  while (!started.load())
    std::this_thread::yield();
  // Even rounds bind only b to entry 0, giving y and z; odd rounds bind only a, giving x. A
  // mixture such as x with y would count as torn.
  for (int i = 0; i < 2000; ++i) {
    const bool first = i % 2 == 1;
    a->PortIndex = first ? 0 : -1;
    b->PortIndex = first ? -1 : 0;
    thru.Rebuild(router, 1);
  }
  stop.store(true);
  reader.join();
  // After the join no reader is left, so everything retired can be freed.
  thru.Reclaim();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(thru.RetiredCount(), 0u);
}

}  // namespace
}  // namespace korvane
