#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace korvane {
class TTransEngine;
}

namespace korvane::bench {

// Edits a project on the main thread as a busy user would, faster: each step adds, renames
// or deletes an entry or switches a preset, and every hundredth step loads a project of 100
// presets (99 of 100 entries) from disk. The project keeps an active entry that maps 90 pp qq to
// the outgoing action `mapping`, whatever the step.
class TProjectEditor {
 public:
  TProjectEditor(TTransEngine& engine, const std::string& mapping);
  ~TProjectEditor();
  TProjectEditor(const TProjectEditor&) = delete;
  TProjectEditor& operator=(const TProjectEditor&) = delete;

  // Main thread.
  void Step();
  int64_t Loads() const { return loads_; }
  int64_t Edits() const { return edits_; }

 private:
  TTransEngine& engine_;
  std::filesystem::path file_;
  int64_t steps_ = 0;
  int64_t loads_ = 0;
  int64_t edits_ = 0;
};

}  // namespace korvane::bench
