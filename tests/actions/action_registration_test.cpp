/*
 * Registers the actions twice, then creates actions from their text to show that the registry
 * still builds the right class with the requested direction.
 */
#include "actions/action_registration.h"

#include <gtest/gtest.h>

#include <memory>

#include "actions/enable_action.h"
#include "actions/preset_change_action.h"
#include "engine/action_registry.h"

namespace korvane {
namespace {

TEST(ActionRegistration, RegistersTheEngineAndTheOtherActionsOnce) {
  RegisterAllActions();
  RegisterAllActions();
  std::unique_ptr<TTransAction> enable = CreateAction("EnDi01", true);
  ASSERT_NE(dynamic_cast<TTransEnableAction*>(enable.get()), nullptr);
  EXPECT_TRUE(enable->IsIncoming);
  std::unique_ptr<TTransAction> change = CreateAction("Pres000000", false);
  ASSERT_NE(dynamic_cast<TTransPresetChangeAction*>(change.get()), nullptr);
  EXPECT_FALSE(change->IsIncoming);
  for (const char* tag : {"MID1", "MID2", "None"})
    EXPECT_NE(CreateAction(tag, false), nullptr) << tag;
  // Tags are case-sensitive: the same letters in lower case find no action and give null.
  EXPECT_EQ(CreateAction("endi01", false), nullptr);
}

}  // namespace
}  // namespace korvane
