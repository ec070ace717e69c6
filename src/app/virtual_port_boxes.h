#pragma once

#include "app/message_boxes.h"
#include "midi/virtual_port_count.h"

namespace korvane {

// The questions and errors of adding and removing virtual ports as the program's message
// boxes. Main thread.
class TMessageBoxVirtualPortMessages final : public TVirtualPortMessages {
 public:
  explicit TMessageBoxVirtualPortMessages(TMessageBoxes& boxes) : boxes_(boxes) {}
  bool WarnOkCancel(const std::string& text) override;
  bool ErrorOkCancel(const std::string& text) override;
  void Error(const std::string& text) override;

 private:
  TMessageBoxes& boxes_;
};

}  // namespace korvane
