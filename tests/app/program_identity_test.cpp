/*
 * Checks how version texts and program file names are taken apart, and that the running test
 * program can name its own file, folder and build.
 */
#include "app/program_identity.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace korvane {
namespace {

TEST(ProgramIdentity, VersionTexts) {
  struct TCase {
    const char* Full;
    TVersionInfo Expected;
  };
  const TCase cases[] = {
      {"2.5.1.300", {"2.51", "300", 300}},
      {"3.0.0.12", {"3.00", "12", 12}},
      {"1.2", {"1", "2", 2}},
      {"1.0.0.beta", {"1.00", "beta", 0}},
      {"1.0.0.", {"1.00", "", 0}},
      {"7", {"", "", 0}},
      {"", {"", "", 0}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ParseVersion(c.Full), c.Expected) << c.Full;
}

TEST(ProgramIdentity, BaseNames) {
  struct TCase {
    const char* Path;
    const char* Expected;
  };
  // Just the last extension goes, and a leading dot does not start one.
  const TCase cases[] = {
      {"/opt/korvane/korvane", "korvane"},
      {"/opt/k/korvane.bin", "korvane"},
      {"/opt/k/korvane.test.bin", "korvane.test"},
      {"/opt/k/.korvane", ".korvane"},
      {"korvane-2", "korvane-2"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FileBaseName(c.Path), c.Expected) << c.Path;
}

TEST(ProgramIdentity, NamesTheRunningProgram) {
  EXPECT_TRUE(std::filesystem::is_regular_file(ProgramFile()));
  EXPECT_EQ(ProgramFolder() + "/" + ProgramBaseName(), ProgramFile());  // app_tests has no "."
  EXPECT_EQ(ProgramBaseName(), "app_tests");
  EXPECT_FALSE(VersionText().empty());
  EXPECT_EQ(std::to_string(BuildNumber()), BuildText());
}

}  // namespace
}  // namespace korvane
