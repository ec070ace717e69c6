#pragma once

#include <string>
#include <vector>

#include "midi/virtual_port_count.h"

namespace korvane::test {

// Records the boxes of adding and removing virtual ports and answers every question with
// Answer.
class TRecordingVirtualPortMessages final : public TVirtualPortMessages {
 public:
  bool WarnOkCancel(const std::string& text) override { return Record(text); }
  bool ErrorOkCancel(const std::string& text) override { return Record(text); }
  void Error(const std::string& text) override { Record(text); }
  std::vector<std::string> Texts;
  bool Answer = true;

 private:
  bool Record(const std::string& text) {
    Texts.push_back(text);
    return Answer;
  }
};

}  // namespace korvane::test
