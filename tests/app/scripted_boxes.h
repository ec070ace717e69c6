#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/message_boxes.h"

namespace korvane::test {

// Message boxes that answer from a script, in order, and list what they showed. A box beyond
// the script gets OK (or Yes); a check box is ticked when the script says so.
class TScriptedBoxes final : public TMessageBoxes {
 public:
  struct TAnswer {
    TBoxButton Button;
    bool Tick = false;
  };

  TBoxButton DelayedMessageBox(const std::string& text, TBoxType, unsigned buttons, int) override {
    Shown.push_back(text);
    return Next(buttons).Button;
  }
  TBoxButton CheckBoxMessageBox(const std::string& text, TBoxType, unsigned buttons, bool& checked,
                                const std::string&) override {
    Shown.push_back(text);
    const TAnswer answer = Next(buttons);
    if (answer.Tick) checked = true;
    return answer.Button;
  }

  std::deque<TAnswer> Script;
  std::vector<std::string> Shown;

 private:
  TAnswer Next(unsigned buttons) {
    if (Script.empty()) return {(buttons & kButtonYes) != 0 ? kButtonYes : kButtonOk};
    const TAnswer answer = Script.front();
    Script.pop_front();
    return answer;
  }
};

}  // namespace korvane::test
