#include "platform/desktop_folders.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/temp_config_home.h"

namespace korvane {
namespace {

using test::TScopedVariable;

TEST(UserConfigFolder, AbsoluteXdgFolderElseHomeConfig) {
  TScopedVariable home("HOME", "/home/u");
  {
    TScopedVariable config("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(UserConfigFolder(), "/tmp/cfg");
  }
  {
    TScopedVariable config("XDG_CONFIG_HOME", "relative/cfg");
    EXPECT_EQ(UserConfigFolder(), "/home/u/.config");
  }
  TScopedVariable config("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(UserConfigFolder(), "/home/u/.config");
  TScopedVariable noHome("HOME", nullptr);
  EXPECT_THROW(UserConfigFolder(), std::runtime_error);
}

}  // namespace
}  // namespace korvane
