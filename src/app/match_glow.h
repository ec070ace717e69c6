#pragma once

#include <unordered_map>

namespace korvane {

class TPresetHandler;
class TTransList;
class TTransMsg;

// "Which mapping fired?": each entry whose match counter moved since the last look glows at
// full strength, and so does its preset; then the glow fades step by step, like the activity
// lamps. The walks only count; this looks at the counters at the window's repaint rate.
// Main thread (the only one that changes the project's lists).
class TMatchGlow {
 public:
  static constexpr int kFull = 255;
  // The repaint rate, and the fade from full to dark in about 300 ms.
  static constexpr int kPollMs = 40;
  static constexpr int kFadeStep = kFull * kPollMs / 300;

  // Reads every entry's counter; entries and presets no longer in the project are forgotten.
  void Poll(const TPresetHandler& project);
  // Everything dark.
  void Clear();

  int PresetGlow(const TTransList* preset) const;
  int EntryGlow(const TTransMsg* entry) const;
  // Something still glows: the next poll changes the picture.
  bool Glowing() const { return glowing_; }

 private:
  struct TEntryState {
    unsigned Seen = 0;
    int Glow = 0;
  };

  std::unordered_map<const TTransMsg*, TEntryState> entries_;
  std::unordered_map<const TTransList*, int> presets_;
  bool glowing_ = false;
};

}  // namespace korvane
