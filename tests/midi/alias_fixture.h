#pragma once

#include <gtest/gtest.h>

#include "midi/midi_alias.h"

namespace korvane::test {

// The alias manager is one per process: every test starts with all aliases deleted and
// counts the notifications it causes.
class AliasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.ClearAliases();
    handle_ = manager.AddChangeListener([this](TMidiAliasManager& sender) {
      EXPECT_EQ(&sender, &manager);
      ++notifications;
    });
  }
  void TearDown() override { manager.RemoveChangeListener(handle_); }

  TMidiAlias* Make(std::string_view name, std::string_view device, uint8_t type) {
    return manager.Alias(manager.AddAlias(name, device, type));
  }

  TMidiAliasManager& manager = TMidiAliasManager::Instance();
  int notifications = 0;

 private:
  int handle_ = -1;
};

}  // namespace korvane::test
