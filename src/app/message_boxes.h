#pragma once

#include <string>

namespace korvane {

enum class TBoxType { Warning, Error, Information, Confirmation };

// Buttons of a box, combined as a set; a box returns the one pressed.
enum TBoxButton : unsigned {
  kButtonOk = 1,
  kButtonCancel = 2,
  kButtonYes = 4,
  kButtonNo = 8,
  kButtonAbort = 16,
  kButtonRetry = 32,
  kButtonIgnore = 64,
};

// Message boxes of the program; the GUI shows them, a run without a screen answers them
// itself. Main thread.
class TMessageBoxes {
 public:
  virtual ~TMessageBoxes() = default;
  // Above 100 ms of `delayMs` the buttons take no clicks until the box has been active that
  // long.
  virtual TBoxButton DelayedMessageBox(const std::string& text, TBoxType type, unsigned buttons,
                                       int delayMs) = 0;
  // A box with a check box under its text; `checked` is read and updated.
  virtual TBoxButton CheckBoxMessageBox(const std::string& text, TBoxType type, unsigned buttons,
                                        bool& checked, const std::string& checkText) = 0;
};

void InfoBox(TMessageBoxes& boxes, const std::string& text);
void ErrorBox(TMessageBoxes& boxes, const std::string& text);
// True for Yes.
bool ConfirmBox(TMessageBoxes& boxes, const std::string& text);

}  // namespace korvane
