/*
 * Runs a MIDI router against an alias manager and checks its route list: adding, editing and
 * invalidating routes, listing the outputs of an input port, and saving and loading through a
 * section store. Removing, clearing, deleting an alias and loading turn routes invalid but leave
 * them in the list, so the tests keep indexes and route pointers across those calls. routerNotices
 * counts the router's change notices; several tests zero it after their set-up, so that only the
 * calls under test count.
 */
#include <string>
#include <vector>

#include "base/section_store.h"
#include "router_fixture.h"

namespace korvane {
namespace {

using test::RouterTest;

// SaveRoutes and LoadRoutes keep their keys in this section: In and Out followed by the same
// number, counted from 0.
constexpr std::string_view kSection = "MIDI.routes";

TEST_F(RouterTest, AddRouteAppendsAndNotifies) {
  TMidiAlias* keys = In("Keys");
  TMidiAlias* synth = Out("Synth");
  // base is the index the first added route gets, so the checks do not assume that the list starts
  // empty.
  EXPECT_EQ(router.AddRoute(keys, synth), base);
  // A null end is accepted: the route is appended, takes the next index and sends its own notice.
  EXPECT_EQ(router.AddRoute(nullptr, synth), base + 1);
  EXPECT_EQ(routerNotices, 2);
  ASSERT_EQ(router.RouteCount(), base + 2);

  const TMidiRoute* route = router.Route(base);
  EXPECT_EQ(route->InAlias, keys);
  EXPECT_EQ(route->OutAlias, synth);
  EXPECT_EQ(route->Index, base);
  EXPECT_TRUE(route->IsValidRoute());
  EXPECT_FALSE(router.Route(base + 1)->IsValidRoute()) << "an open end makes it invalid";
  EXPECT_EQ(router.IndexOfRoute(route), base);
  EXPECT_EQ(router.IndexOfRoute(nullptr), -1);
  EXPECT_EQ(router.Route(-1), nullptr);
  EXPECT_EQ(router.Route(router.RouteCount()), nullptr);
}

TEST_F(RouterTest, AddRouteByNameIgnoresNamesWithQuotesOrEmpty) {
  struct TCase {
    std::string_view in, out;
    bool valid;
  };
  const TCase cases[] = {
      {"Keys", "Synth", true},    {"", "Synth", false},         {"Keys", "", false},
      {"Ke\"ys", "Synth", false}, {"Keys", "\"Synth\"", false},
  };
  for (const TCase& c : cases) {
    const int aliasCount = manager.AliasCount();
    const TMidiRoute* route = router.Route(router.AddRouteByName(c.in, c.out));
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->IsValidRoute(), c.valid) << c.in << " -> " << c.out;
    if (!c.valid) {
      // One unusable name blanks both ends: "Keys" with an empty output leaves InAlias null as
      // well.
      EXPECT_EQ(route->InAlias, nullptr);
      EXPECT_EQ(route->OutAlias, nullptr);
      EXPECT_EQ(manager.AliasCount(), aliasCount) << "no alias made for an ignored route";
    }
  }
  EXPECT_EQ(routerNotices, 5) << "invalid routes are appended and notified too";
}

TEST_F(RouterTest, AddRouteByNameReusesAliasesOfTheRightTypeOrMakesUnboundOnes) {
  // One name exists in both directions, so the lookup has to match the type as well as the name,
  // and it ignores case.
  TMidiAlias* keysIn = In("Keys");
  TMidiAlias* keysOut = Out("Keys");
  const TMidiRoute* route = router.Route(router.AddRouteByName("KEYS", "keys"));
  EXPECT_EQ(route->InAlias, keysIn);
  EXPECT_EQ(route->OutAlias, keysOut);

  route = router.Route(router.AddRouteByName("Pads", "Drums"));
  ASSERT_TRUE(route->IsValidRoute());
  EXPECT_EQ(route->InAlias->Name, "Pads");
  EXPECT_EQ(route->InAlias->AliasType, kAliasMidiIn);
  EXPECT_EQ(route->InAlias->Device, "");
  EXPECT_EQ(route->OutAlias->AliasType, kAliasMidiOut);
  EXPECT_EQ(manager.IndexOfAlias("Drums", kAliasMidiOut), manager.IndexOf(route->OutAlias));
}

TEST_F(RouterTest, SetRouteChangesTheEndsOfOwnRoutesOnly) {
  TMidiAlias* a = In("A");
  TMidiAlias* b = In("B");
  TMidiAlias* x = Out("X");
  TMidiAlias* y = Out("Y");
  const TMidiRoute* route = router.Route(router.AddRoute(a, x));
  routerNotices = 0;

  router.SetRoute(route, a, x);
  EXPECT_EQ(routerNotices, 0) << "same ends, no notice";
  router.SetRoute(route, b, x);
  EXPECT_EQ(route->InAlias, b);
  EXPECT_EQ(routerNotices, 1);
  // Moving both ends at once must not be lost (the editor does it after two drags).
  router.SetRoute(route, a, y);
  EXPECT_EQ(route->InAlias, a);
  EXPECT_EQ(route->OutAlias, y);
  EXPECT_EQ(routerNotices, 2);

  // Index 0 lies inside the router's list, so a valid-looking index is not enough: the route
  // object itself must belong to the router.
  TMidiRoute stranger{a, x, 0};
  router.SetRoute(&stranger, b, y);
  EXPECT_EQ(stranger.InAlias, a) << "a route of no router is left alone";
  EXPECT_EQ(routerNotices, 2);

  const int count = router.RouteCount();
  router.SetRoute(nullptr, b, y);
  ASSERT_EQ(router.RouteCount(), count + 1) << "no route: add one by the aliases' names";
  EXPECT_EQ(router.Route(count)->InAlias, b);
  EXPECT_EQ(router.Route(count)->OutAlias, y);
  // A null alias gives no usable name, so this route is appended invalid although y is given; it
  // still brings the fourth notice.
  router.SetRoute(nullptr, nullptr, y);
  EXPECT_FALSE(router.Route(count + 1)->IsValidRoute());
  EXPECT_EQ(routerNotices, 4);
}

TEST_F(RouterTest, RemoveAndClearOnlyInvalidateAndNotifyOnChange) {
  const int first = router.AddRoute(In("A"), Out("X"));
  const int second = router.AddRoute(In("B"), Out("Y"));
  const TMidiRoute* kept = router.Route(second);
  routerNotices = 0;

  router.RemoveRoute(first);
  EXPECT_FALSE(router.Route(first)->IsValidRoute());
  EXPECT_EQ(router.RouteCount(), second + 1) << "the route stays in the list";
  EXPECT_EQ(routerNotices, 1);
  // Removing an already invalid route, or an index on either side of the list, changes nothing and
  // stays silent.
  router.RemoveRoute(first);
  router.RemoveRoute(-1);
  router.RemoveRoute(router.RouteCount());
  EXPECT_EQ(routerNotices, 1);

  router.ClearRoutes();
  EXPECT_FALSE(kept->IsValidRoute());
  EXPECT_EQ(router.Route(second), kept) << "references stay valid";
  EXPECT_EQ(routerNotices, 2);
  router.ClearRoutes();
  EXPECT_EQ(routerNotices, 2) << "nothing left to clear";
}

TEST_F(RouterTest, DeletingAnAliasInvalidatesEveryRouteUsingIt) {
  TMidiAlias* a = In("A");
  TMidiAlias* x = Out("X");
  TMidiAlias* y = Out("Y");
  const TMidiRoute* ax = router.Route(router.AddRoute(a, x));
  const TMidiRoute* ay = router.Route(router.AddRoute(a, y));
  const TMidiRoute* bx = router.Route(router.AddRoute(In("B"), x));
  const TMidiRoute* by = router.Route(router.AddRoute(In("C"), y));
  routerNotices = 0;

  manager.DeleteAlias(manager.IndexOf(a));
  EXPECT_FALSE(ax->IsValidRoute());
  EXPECT_FALSE(ay->IsValidRoute());
  EXPECT_TRUE(bx->IsValidRoute());
  EXPECT_EQ(routerNotices, 1);

  manager.DeleteAlias(manager.IndexOf(x));
  EXPECT_FALSE(bx->IsValidRoute()) << "the output end counts too";
  EXPECT_TRUE(by->IsValidRoute());
  EXPECT_EQ(routerNotices, 2);

  Out("Z");
  EXPECT_EQ(routerNotices, 2) << "alias changes that break no route are not passed on";

  // The router acts on the manager's notice, not on the deletion, so while the update is open a
  // route can report itself valid although DeleteAlias was already called for its alias.
  manager.BeginUpdate();
  manager.DeleteAlias(manager.IndexOf(y));
  EXPECT_TRUE(by->IsValidRoute()) << "checked when the alias manager notifies";
  manager.EndUpdate();
  EXPECT_FALSE(by->IsValidRoute());
  EXPECT_EQ(routerNotices, 3);
}

TEST_F(RouterTest, UpdatesDeferToOneNotification) {
  router.BeginUpdate();
  router.BeginUpdate();
  const int first = router.AddRoute(In("A"), Out("X"));
  router.AddRouteByName("B", "Y");
  router.RemoveRoute(first);
  router.EndUpdate();
  EXPECT_EQ(routerNotices, 0) << "still inside the outer update";
  router.EndUpdate();
  EXPECT_EQ(routerNotices, 1);

  router.BeginUpdate();
  router.EndUpdate();
  EXPECT_EQ(routerNotices, 1) << "no change, no notice";
  // This call has no matching BeginUpdate. The route from B to Y is still valid, so ClearRoutes
  // has a change to report and shows that notices are sent at once again.
  router.EndUpdate();
  router.ClearRoutes();
  EXPECT_EQ(routerNotices, 2) << "an unmatched EndUpdate does not block later notices";
}

TEST_F(RouterTest, OutAliasesForListsDistinctOutputsOfValidRoutesInOrder) {
  TMidiAlias* a = In("A", 0);
  TMidiAlias* b = In("B", 0);  // a second alias of the same input entry
  TMidiAlias* c = In("C", 1);
  TMidiAlias* unbound = In("Unbound");
  TMidiAlias* x = Out("X");
  TMidiAlias* y = Out("Y");
  TMidiAlias* z = Out("Z");
  router.AddRoute(a, y);
  router.AddRoute(a, y);
  router.AddRoute(c, z);
  router.AddRoute(b, x);
  router.AddRoute(b, y);
  // AddRoute returns the index that RemoveRoute takes, so this route is invalid and z must not
  // appear for port 0.
  router.RemoveRoute(router.AddRoute(a, z));
  router.AddRoute(unbound, z);

  struct TCase {
    int32_t port;
    std::vector<TMidiAlias*> outs;
  };
  // For port 0 the valid routes give y, y, x, y in the order they were added, and dropping repeats
  // leaves y, x. Port -1 stays empty in spite of the valid route from the unbound alias.
  const TCase cases[] = {{0, {y, x}}, {1, {z}}, {2, {}}, {-1, {}}};
  for (const TCase& c : cases) {
    TMidiAliasList list;
    list.Add(x);  // replaced, not appended to
    router.OutAliasesFor(c.port, list);
    EXPECT_EQ(list.Items(), c.outs) << "port " << c.port;
  }
}

TEST_F(RouterTest, SaveWritesValidRoutesAndRemovesStaleKeys) {
  router.AddRoute(In("Gone"), Out("Gone"));
  router.AddRoute(In("Keys"), Out("Synth"));
  router.AddRoute(nullptr, Out("Half"));
  // Drops the first route, so the only valid one sits behind an invalid one and must still be
  // saved as number 0.
  router.RemoveRoute(base);

  TMemorySectionStore ini;
  // Numbers 0 to 2 hold old values: 0 must be overwritten, 1 and 2 deleted, or a later load would
  // bring them back.
  for (int n = 0; n < 3; ++n) {
    ini.WriteString(kSection, "In" + std::to_string(n), "stale");
    ini.WriteString(kSection, "Out" + std::to_string(n), "stale");
  }
  router.SaveRoutes(ini);

  EXPECT_EQ(ini.ReadString(kSection, "In0"), "Keys");
  EXPECT_EQ(ini.ReadString(kSection, "Out0"), "Synth");
  for (int n = 1; n < 3; ++n) {
    EXPECT_FALSE(ini.ValueExists(kSection, "In" + std::to_string(n))) << n;
    EXPECT_FALSE(ini.ValueExists(kSection, "Out" + std::to_string(n))) << n;
  }
}

TEST_F(RouterTest, LoadReplacesRoutesKeepsInvalidOnesAndNotifiesOnce) {
  const TMidiRoute* old = router.Route(router.AddRoute(In("Old"), Out("Old")));
  routerNotices = 0;

  TMemorySectionStore ini;
  // Number 0 is complete, 1 has a quote in its name and 2 lacks its output, so they load as one
  // valid and two invalid routes. Number 3 is absent, which ends the reading before 4; hence count
  // + 3 below.
  ini.WriteString(kSection, "In0", "Keys");
  ini.WriteString(kSection, "Out0", "Synth");
  ini.WriteString(kSection, "In1", "Pa\"ds");
  ini.WriteString(kSection, "Out1", "Drums");
  ini.WriteString(kSection, "In2", "No output key");
  ini.WriteString(kSection, "In4", "Behind a gap");
  ini.WriteString(kSection, "Out4", "Synth");
  const int count = router.RouteCount();
  router.LoadRoutes(ini);

  EXPECT_EQ(routerNotices, 1);
  EXPECT_FALSE(old->IsValidRoute());
  ASSERT_EQ(router.RouteCount(), count + 3);
  const TMidiRoute* loaded = router.Route(count);
  ASSERT_TRUE(loaded->IsValidRoute());
  // Asking the manager for the same name and type returns the very alias the route holds, so the
  // load registered it there.
  EXPECT_EQ(loaded->InAlias, manager.FindOrCreateAlias("Keys", kAliasMidiIn, false));
  EXPECT_EQ(loaded->OutAlias, manager.FindOrCreateAlias("Synth", kAliasMidiOut, false));
  EXPECT_EQ(loaded->InAlias->Device, "") << "made unbound when the settings lack it";
  EXPECT_FALSE(router.Route(count + 1)->IsValidRoute());
  EXPECT_FALSE(router.Route(count + 2)->IsValidRoute());

  router.SaveRoutes(ini);
  EXPECT_EQ(ini.ReadString(kSection, "In0"), "Keys");
  EXPECT_FALSE(ini.ValueExists(kSection, "In1")) << "invalid routes are dropped at the save";
  EXPECT_FALSE(ini.ValueExists(kSection, "Out1"));

  router.LoadRoutes(TMemorySectionStore());
  EXPECT_EQ(routerNotices, 2) << "a load always notifies once";
  EXPECT_FALSE(loaded->IsValidRoute());
}

TEST_F(RouterTest, SavedRoutesLoadBackWithTheirNames) {
  router.AddRoute(In("Keys"), Out("Synth"));
  router.AddRoute(In("Pads"), Out("Synth"));
  TMemorySectionStore ini;
  router.SaveRoutes(ini);

  manager.ClearAliases();  // as on another machine without these aliases
  const int count = router.RouteCount();
  router.LoadRoutes(ini);
  ASSERT_EQ(router.RouteCount(), count + 2);
  const TMidiRoute* first = router.Route(count);
  const TMidiRoute* second = router.Route(count + 1);
  ASSERT_TRUE(first->IsValidRoute());
  ASSERT_TRUE(second->IsValidRoute());
  EXPECT_EQ(first->InAlias->Name, "Keys");
  EXPECT_EQ(first->InAlias->AliasType, kAliasMidiIn);
  EXPECT_EQ(second->InAlias->Name, "Pads");
  // Both routes name the same output, so the second must reuse the alias made for the first
  // instead of creating a twin.
  EXPECT_EQ(first->OutAlias, second->OutAlias);
  EXPECT_EQ(first->OutAlias->Name, "Synth");
  EXPECT_EQ(first->OutAlias->AliasType, kAliasMidiOut);
}

}  // namespace
}  // namespace korvane
