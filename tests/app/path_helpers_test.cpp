/*
 * Checks the helpers that make paths absolute, handle trailing separators, clean file names and
 * create folders. Tables and literal paths cover most of it, and the folder test works in a
 * temporary directory.
 */
#include "app/path_helpers.h"

#include <gtest/gtest.h>

#include "app/program_identity.h"
#include "support/temp_dir.h"

namespace korvane {
namespace {

TEST(PathHelpers, AbsoluteToFolder) {
  struct TCase {
    const char* Path;
    const char* Expected;
  };
  // Relative paths are joined to the folder with backslashes turned into slashes. Network paths
  // and paths with a drive letter come back unchanged, backslashes included.
  const TCase cases[] = {
      {"x.kvpj", "/opt/apps/x.kvpj"},
      {"sub/x.kvpj", "/opt/apps/sub/x.kvpj"},
      {"sub\\x.kvpj", "/opt/apps/sub/x.kvpj"},
      {"/data/x.kvpj", "/data/x.kvpj"},
      // From the root of the program's drive, as projects made on Windows write it.
      {"\\data\\x.kvpj", "/data/x.kvpj"},
      {"//server/share/x.kvpj", "//server/share/x.kvpj"},
      {"\\\\server\\share\\x.kvpj", "\\\\server\\share\\x.kvpj"},
      {"D:\\data\\x.kvpj", "D:\\data\\x.kvpj"},
      {"D:", "D:"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(AbsoluteToFolder(c.Path, "/opt/apps"), c.Expected) << c.Path;
  EXPECT_EQ(AbsoluteToProgram("x.kvpj"), ProgramFolder() + "/x.kvpj");
}

TEST(PathHelpers, TrailingSeparators) {
  EXPECT_EQ(WithTrailingSeparator("/a"), "/a/");
  EXPECT_EQ(WithTrailingSeparator("/a/"), "/a/");
  // An empty path stays empty, since adding a separator would turn it into the root folder.
  EXPECT_EQ(WithTrailingSeparator(""), "");
  EXPECT_EQ(WithoutTrailingSeparator("/a/"), "/a");
  EXPECT_EQ(WithoutTrailingSeparator("/a"), "/a");
}

TEST(PathHelpers, SafeFileNameDropsEveryForbiddenCharacter) {
  // The nine forbidden characters are dropped, not replaced, so the ten letters close up.
  EXPECT_EQ(SafeFileName("a/b\\c*d:e?f\"g<h>i|j"), "abcdefghij");
  EXPECT_EQ(SafeFileName("Velk's Korvane Pro"), "Velk's Korvane Pro");
}

TEST(PathHelpers, ForceDirectoriesCreatesEveryMissingParent) {
  test::TTempDir dir;
  const std::string deep = dir.File("a/b/c");
  EXPECT_FALSE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  // A folder that already exists counts as success.
  EXPECT_TRUE(ForceDirectories(deep));
}

}  // namespace
}  // namespace korvane
