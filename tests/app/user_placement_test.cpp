#include "app/user_placement.h"

#include <gtest/gtest.h>

#include "app/settings_store.h"
#include "fake_placement_window.h"
#include "temp_config_home.h"

namespace korvane {
namespace {

// Size and position go to the settings key, never to a settings file, and come back from it;
// without a saved placement the window is centred.
TEST(UserPlacement, SizeAndPositionRoundTripThroughTheSettingsKey) {
  test::TTempConfigHome home;
  test::TFakeWindow fresh;
  RestoreUserPlacement(fresh, kLogWindowSection, kSizeAndPosition);
  EXPECT_EQ(fresh.BoundsNow, (TRect{760, 370, 1160, 670})) << "centred on the work area";

  test::TFakeWindow saved;
  saved.BoundsNow = {100, 50, 700, 450};
  SaveUserPlacement(saved, kErrorWindowSection, kSizeAndPosition);
  const auto store = OpenRegistryStore(WriteKeyPath(), false);
  EXPECT_EQ(ReadInteger(*store, kErrorWindowSection, "Width", 0), 600);
  EXPECT_EQ(ReadInteger(*store, kErrorWindowSection, "Top", 0), 50);
  EXPECT_FALSE(store->SectionExists(kLogWindowSection));

  test::TFakeWindow restored;
  RestoreUserPlacement(restored, kErrorWindowSection, kSizeAndPosition);
  EXPECT_EQ(restored.BoundsNow, saved.BoundsNow);
}

}  // namespace
}  // namespace korvane
