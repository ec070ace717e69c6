#pragma once

#include <functional>
#include <string>

#include "app/message_boxes.h"

class QMessageBox;
class QWidget;

namespace korvane {

// The program's message boxes as Qt message boxes, modal over the window that `parent`
// returns (none: over no window), captioned with the program title.
class TQtMessageBoxes final : public TMessageBoxes {
 public:
  explicit TQtMessageBoxes(std::function<QWidget*()> parent = nullptr)
      : parent_(std::move(parent)) {}

  TBoxButton DelayedMessageBox(const std::string& text, TBoxType type, unsigned buttons,
                               int delayMs) override;
  TBoxButton CheckBoxMessageBox(const std::string& text, TBoxType type, unsigned buttons,
                                bool& checked, const std::string& checkText) override;

 private:
  TBoxButton Run(QMessageBox& box, unsigned buttons, int delayMs);

  std::function<QWidget*()> parent_;
};

}  // namespace korvane
