/*
 * Feeds files from disk, plus a few short built-in texts, to FuzzProjectFile and FuzzActionText.
 * Both give back an empty result on success and a description of the problem otherwise, so a bad
 * input is reported and the remaining ones still get their turn.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "support/file_text.h"

// Replays the fuzzers' seed corpus (and the sample projects) through the fuzzed entry points:
// no crash, no hang, and what is saved reads back to the same text.
namespace korvane {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  // A folder that does not exist counts as empty, so a tag without seed files is still tried with
  // the built-in inputs. Folders inside it are not searched.
  if (!fs::is_directory(folder)) return files;
  for (const auto& item : fs::directory_iterator(folder)) {
    if (item.is_regular_file()) files.push_back(item.path());
  }
  return files;
}

class FuzzCorpus : public ::testing::Test {
 protected:
  void SetUp() override { fuzz::Setup(); }
};

TEST_F(FuzzCorpus, ProjectFilesSaveTheSameTextTwice) {
  std::vector<fs::path> files = FilesIn(fs::path(KORVANE_FUZZ_CORPUS_DIR) / "project");
  for (const fs::path& sample : FilesIn(KORVANE_TEST_PROJECTS_DIR))
    files.push_back(sample);
  // Without this, wrong folder paths would let the test pass with nothing read.
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    auto problem = fuzz::FuzzProjectFile(test::ReadFileText(file));
    EXPECT_FALSE(problem) << file.filename() << ": " << *problem;
  }
}

TEST_F(FuzzCorpus, ActionTextsReadBackToThemselves) {
  const fs::path root = fs::path(KORVANE_FUZZ_CORPUS_DIR) / "actions";
  for (const std::string& tag : fuzz::ActionTags()) {
    std::vector<std::string> inputs = {"", "0", "\xFF", "000000000000", "MIDA"};
    for (const fs::path& file : FilesIn(root / fuzz::TagFolderName(tag)))
      inputs.push_back(test::ReadFileText(file));
    for (const std::string& input : inputs) {
      auto problem = fuzz::FuzzActionText(tag, input);
      EXPECT_FALSE(problem) << "\"" << tag << "\" + \"" << input << "\": " << *problem;
    }
  }
}

}  // namespace
}  // namespace korvane
