#pragma once

#include <functional>
#include <string>

namespace korvane {

class TPresetHandler;

// Whether the project has unsaved changes, as the main window tracks it. Main thread.
class TModifiedState {
 public:
  // Called when the flag changed, so that the title is refreshed.
  std::function<void()> OnChanged;

  bool Flag() const { return flag_; }
  // Sets or clears the flag unless tracking is suppressed.
  void Mark() { Set(true); }
  void Clear() { Set(false); }

  // While one exists, Mark and Clear do nothing (loading, merging, closing, moving).
  class TSuppressed {
   public:
    explicit TSuppressed(TModifiedState& state) : state_(state) { ++state_.suppressed_; }
    ~TSuppressed() { --state_.suppressed_; }
    TSuppressed(const TSuppressed&) = delete;
    TSuppressed& operator=(const TSuppressed&) = delete;

   private:
    TModifiedState& state_;
  };
  bool Suppressed() const { return suppressed_ > 0; }

 private:
  void Set(bool flag);

  bool flag_ = false;
  int suppressed_ = 0;
};

// What the user is told: the flag is set and the project has a file name or a preset.
bool ShownModified(const TModifiedState& state, const TPresetHandler& project);

// "<file name> * <program title>" or "<file name> - <program title>"; without a file name the
// program title, followed by " * " when modified.
std::string MainWindowTitle(const TModifiedState& state, const TPresetHandler& project);

}  // namespace korvane
