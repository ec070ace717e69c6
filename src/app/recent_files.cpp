/*
 * Keeps the recent files list in memory and moves it to and from numbered settings values,
 * checking that files exist on the way in.
 */
#include "app/recent_files.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "app/settings_store.h"

namespace korvane {

namespace {

std::string FileKey(size_t position) {
  return "File" + std::to_string(position);
}

bool FileExists(const std::string& file) {
  std::error_code error;
  return std::filesystem::exists(file, error);
}

}  // namespace

void TRecentFiles::Add(const std::string& file) {
  if (!FileExists(file)) return;
  // Removing first keeps a repeat from pushing another entry out: A, B, C, D with C added gives C,
  // A, B, D.
  std::erase(files_, file);
  files_.insert(files_.begin(), file);
  if (files_.size() > maxEntries_) files_.resize(maxEntries_);
}

void TRecentFiles::Load(const TSectionStore& store) {
  files_.clear();
  for (size_t position = 0; files_.size() < maxEntries_; ++position) {
    std::optional<std::string> file = store.ReadString(kRecentFilesSection, FileKey(position));
    if (!file) break;
    // A vanished file is skipped without using up a place, so later values can still fill the
    // list.
    if (FileExists(*file)) files_.push_back(std::move(*file));
  }
}

void TRecentFiles::Save(TSettingsStore& store) const {
  // Otherwise a shorter list would leave old higher numbers behind for Load to read.
  store.EraseSection(kRecentFilesSection);
  for (size_t position = 0; position < files_.size(); ++position)
    store.WriteString(kRecentFilesSection, FileKey(position), files_[position]);
}

}  // namespace korvane
