#pragma once

#include <string>

#include "engine/trans_msg.h"

namespace korvane {

// Stands between the entries of a preset being read and the caller's error callback, and
// names the preset and the entry in every message it passes on.
class TLoadingTransListErrorHandler {
 public:
  explicit TLoadingTransListErrorHandler(TErrorCallback onError);
  TLoadingTransListErrorHandler(const TLoadingTransListErrorHandler&) = delete;
  TLoadingTransListErrorHandler& operator=(const TLoadingTransListErrorHandler&) = delete;

  void SetPresetName(std::string name) { presetName_ = std::move(name); }
  void SetEntryName(std::string name) { entryName_ = std::move(name); }
  // What to give the entry as its error callback; empty when the caller wants no messages.
  const TErrorCallback& Callback() const { return callback_; }

  // "Error while loading preset "P", Translator "T":\r\n    message".
  std::string Format(const std::string& message) const;

 private:
  TErrorCallback onError_;
  TErrorCallback callback_;
  std::string presetName_;
  std::string entryName_;
};

}  // namespace korvane
