#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class TSectionStore;
class TSettingsStore;

inline constexpr std::string_view kRecentFilesSection = "MRUList";
inline constexpr int kDefaultRecentFilesMax = 4;
// The main window's File menu lists this many.
inline constexpr int kMainWindowRecentFilesMax = 6;

// The recently used files, most recent first, kept in the settings key's "MRUList" section as
// "File0", "File1", … Paths whose file no longer exists are left out. Main thread.
class TRecentFiles {
 public:
  explicit TRecentFiles(int maxEntries = kDefaultRecentFilesMax)
      : maxEntries_(maxEntries > 0 ? static_cast<size_t>(maxEntries) : 0) {}

  const std::vector<std::string>& Files() const { return files_; }
  size_t MaxEntries() const { return maxEntries_; }

  // Puts the file at the top; one already listed moves there. Paths compare exactly: on a
  // case-sensitive file system "Live.kvpj" and "live.kvpj" are two projects. The entry beyond
  // the maximum is dropped. A file that does not exist is not added.
  void Add(const std::string& file);

  // Replaces the list: the values in order until one is missing or the list is full.
  void Load(const TSectionStore& store);
  // Deletes every value of the section first, then writes the list.
  void Save(TSettingsStore& store) const;

 private:
  size_t maxEntries_;
  std::vector<std::string> files_;
};

}  // namespace korvane
