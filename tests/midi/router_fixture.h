#pragma once

#include "alias_fixture.h"
#include "midi/midi_router.h"

namespace korvane::test {

// The router is one per process and its list only grows: every test starts with all routes
// invalid, counts positions from `base` and counts the router's notifications.
class RouterTest : public AliasTest {
 protected:
  void SetUp() override {
    AliasTest::SetUp();
    router.ClearRoutes();
    base = router.RouteCount();
    handle_ = router.AddChangeListener([this](TMidiRouter& sender) {
      EXPECT_EQ(&sender, &router);
      ++routerNotices;
    });
  }
  void TearDown() override {
    router.RemoveChangeListener(handle_);
    AliasTest::TearDown();
  }

  TMidiAlias* In(std::string_view name, int32_t portIndex = -1) {
    TMidiAlias* alias = Make(name, "", kAliasMidiIn);
    alias->PortIndex = portIndex;
    return alias;
  }
  TMidiAlias* Out(std::string_view name) { return Make(name, "", kAliasMidiOut); }

  TMidiRouter& router = TMidiRouter::Instance();
  int base = 0;
  int routerNotices = 0;

 private:
  int handle_ = -1;
};

}  // namespace korvane::test
