/*
 * Checks how a tag turns into an action object and how two simple actions read, save, copy and
 * run. The registry test registers the engine's actions before it asks CreateAction for them; the
 * other tests construct their action directly and do without the registry.
 */
#include <gtest/gtest.h>

#include "base/errors.h"
#include "engine/action_registry.h"
#include "engine/event_records.h"
#include "engine/none_action.h"
#include "engine/unknown_action.h"

namespace korvane {
namespace {

TEST(ActionRegistry, LooksUpTagsCaseSensitively) {
  RegisterEngineActions();
  auto none = CreateAction("None", false);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetKind(), kKindNone);
  EXPECT_FALSE(none->IsIncoming);
  // A tag that differs in case, is shorter than four characters or is empty gives a null pointer,
  // not an exception, so the result has to be tested before use.
  EXPECT_EQ(CreateAction("none", false), nullptr);
  EXPECT_EQ(CreateAction("No", false), nullptr);
  EXPECT_EQ(CreateAction("", true), nullptr);
  EXPECT_TRUE(CreateAction("NoneXYZ", true)->IsIncoming) << "only the first four characters count";
}

TEST(NoneAction, ReadsItsTagOnly) {
  TTransNoneAction action(false);
  EXPECT_EQ(action.LoadFromString("None"), 4u);
  EXPECT_EQ(action.LoadFromString("NoneXYZ"), 4u);
  for (const char* bad : {"Non", "none", ""}) {
    // The inner try checks the exact message and then throws the same exception on, because
    // EXPECT_THROW looks at the type alone.
    EXPECT_THROW(
        try { action.LoadFromString(bad); } catch (const EReadError& e) {
          EXPECT_STREQ(e.what(), "corrupt none action");
          throw;
        },
        EReadError)
        << bad;
  }
  EXPECT_EQ(action.SaveToString(), "None");
  EXPECT_EQ(action.GetDescription(), "(none)");
  TTransExecRec record;
  EXPECT_TRUE(action.ExecuteOutgoing(record));
  EXPECT_EQ(action.GetDirections(), kDirectionOutgoing);
  EXPECT_TRUE(TTransNoneAction(true).Clone()->IsIncoming);
}

TEST(UnknownAction, KeepsItsTextUnchanged) {
  TTransUnknownAction action(true);
  EXPECT_EQ(action.GetDescription(), "unknown empty action");
  EXPECT_EQ(action.GetShortDescription(), "unknown empty action");
  EXPECT_EQ(action.LoadFromString("ABCD1234"), 8u);
  EXPECT_EQ(action.SaveToString(), "ABCD1234");
  EXPECT_EQ(action.GetDescription(), "Unknown Action: ABCD1234");
  // The short form keeps four characters of the text, so ABCD1234 shows as ABCD, while
  // SaveToString still returns all eight.
  EXPECT_EQ(action.GetShortDescription(), "Unknown Action: ABCD");
  EXPECT_EQ(action.GetKind(), kKindUnknown);

  auto copy = action.Clone();
  EXPECT_EQ(copy->SaveToString(), "ABCD1234");
  EXPECT_TRUE(copy->IsIncoming);

  TTransUnknownAction other(false);
  other.Assign(TTransNoneAction(false));
  EXPECT_EQ(other.SaveToString(), "") << "copies only from another unknown action";
  other.Assign(action);
  EXPECT_EQ(other.SaveToString(), "ABCD1234");

  TTransEventRec event;
  TTransExecRec record;
  EXPECT_FALSE(action.MatchIncoming(event));
  EXPECT_FALSE(action.ExecuteOutgoing(record));
}

}  // namespace
}  // namespace korvane
