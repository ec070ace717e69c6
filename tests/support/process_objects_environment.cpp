#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "midi/aliases_and_routes.h"

namespace korvane::test {
namespace {

// Every test program that links this has the process-wide alias manager and router, as the
// program has: made before the first test, destroyed after the last.
class TProcessObjectsEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { objects_.emplace(); }
  void TearDown() override { objects_.reset(); }

 private:
  std::optional<TAliasesAndRoutes> objects_;
};

// GoogleTest owns and deletes registered environments.
[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(std::make_unique<TProcessObjectsEnvironment>().release());

}  // namespace
}  // namespace korvane::test
