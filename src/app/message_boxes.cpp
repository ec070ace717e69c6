/*
 * Gives the delayed message box three fixed forms: information holds its buttons for 500 ms,
 * errors and questions for 1000 ms.
 */
#include "app/message_boxes.h"

namespace korvane {

void InfoBox(TMessageBoxes& boxes, const std::string& text) {
  boxes.DelayedMessageBox(text, TBoxType::Information, kButtonOk, 500);
}

void ErrorBox(TMessageBoxes& boxes, const std::string& text) {
  boxes.DelayedMessageBox(text, TBoxType::Error, kButtonOk, 1000);
}

bool ConfirmBox(TMessageBoxes& boxes, const std::string& text) {
  // Any answer other than Yes counts as a refusal.
  return boxes.DelayedMessageBox(text, TBoxType::Confirmation, kButtonYes | kButtonNo, 1000) ==
         kButtonYes;
}

}  // namespace korvane
