/*
 * Checks the list of recently opened files against real files in a temporary folder and a settings
 * store opened on a path in that folder. One case writes numbered values into section MRUList and
 * loads lists of different capacity from them; another fills a list with Add and reads back what
 * Save left in the store. The other two work on the list alone and pin its order, newest first. A
 * path has to exist on disk before it is added, since a path without a file is not taken in.
 */
#include "app/recent_files.h"

#include <gtest/gtest.h>

#include "app/settings_store.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace korvane {
namespace {

using TFiles = std::vector<std::string>;

class RecentFiles : public ::testing::Test {
 protected:
  std::string Existing(const std::string& name) {
    const std::string file = dir_.File(name);
    test::WriteFileText(file, "x");
    return file;
  }
  std::unique_ptr<TSettingsStore> Store() { return OpenFileStore(dir_.File("settings.kvps")); }

  test::TTempDir dir_;
};

TEST_F(RecentFiles, ReadingSkipsMissingFilesAndStopsAtAGapOrWhenFull) {
  const std::string a = Existing("a.kvpj");
  const std::string b = Existing("b.kvpj");
  const std::string c = Existing("c.kvpj");
  auto store = Store();
  store->WriteString("MRUList", "File0", a);
  // This file is never created. It is skipped without ending the walk, so b at File2 is still
  // read.
  store->WriteString("MRUList", "File1", dir_.File("gone.kvpj"));
  store->WriteString("MRUList", "File2", b);
  store->WriteString("MRUList", "File3", c);
  store->WriteString("MRUList", "File5", a);  // after the gap at File4

  TRecentFiles six(6);
  six.Load(*store);
  EXPECT_EQ(six.Files(), (TFiles{a, b, c}));

  // The missing File1 uses up none of the two places: a and b fill the list and c is left out.
  TRecentFiles two(2);
  two.Load(*store);
  EXPECT_EQ(two.Files(), (TFiles{a, b}));

  EXPECT_EQ(TRecentFiles().MaxEntries(), 4u);
}

TEST_F(RecentFiles, WritingReplacesEveryValueOfTheSection) {
  const std::string a = Existing("a.kvpj");
  const std::string b = Existing("b.kvpj");
  auto store = Store();
  // Six old values meet a list of two, so File2 to File5 would survive a Save that only overwrote
  // the numbers it needs.
  for (int i = 0; i < 6; ++i)
    store->WriteString("MRUList", "File" + std::to_string(i), a);
  store->WriteString("MRUList", "Stray", "x");

  TRecentFiles files(6);
  files.Add(a);
  files.Add(b);
  files.Save(*store);
  EXPECT_EQ(ReadString(*store, "MRUList", "File0", ""), b);
  EXPECT_EQ(ReadString(*store, "MRUList", "File1", ""), a);
  EXPECT_FALSE(store->ValueExists("MRUList", "File2"));
  EXPECT_FALSE(store->ValueExists("MRUList", "Stray"));
}

TEST_F(RecentFiles, AddingMovesToTheTopAndDropsTheOldest) {
  const std::string a = Existing("a.kvpj");
  const std::string b = Existing("b.kvpj");
  const std::string c = Existing("c.kvpj");
  TRecentFiles files(2);
  files.Add(a);
  files.Add(b);
  // The list is full at this point, so a missing file that got in would push a out.
  files.Add(dir_.File("gone.kvpj"));
  EXPECT_EQ(files.Files(), (TFiles{b, a}));
  files.Add(c);
  EXPECT_EQ(files.Files(), (TFiles{c, b}));
  // b is already in the list: it moves up and c moves down, and nothing is dropped.
  files.Add(b);
  EXPECT_EQ(files.Files(), (TFiles{b, c}));
}

// Two names that differ only in case are two files here; folding them lost one of them.
TEST_F(RecentFiles, PathsThatDifferInCaseAreDifferentFiles) {
  const std::string lower = Existing("live.kvpj");
  const std::string upper = Existing("Live.kvpj");
  TRecentFiles files(kMainWindowRecentFilesMax);
  files.Add(lower);
  files.Add(upper);
  EXPECT_EQ(files.Files(), (TFiles{upper, lower}));
  files.Add(lower);
  EXPECT_EQ(files.Files(), (TFiles{lower, upper}));
}

}  // namespace
}  // namespace korvane
