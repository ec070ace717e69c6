#include "app/virtual_port_boxes.h"

namespace korvane {
namespace {

// The warning before ports are removed keeps its buttons back this long.
constexpr int kWarningDelayMs = 200;
constexpr int kErrorDelayMs = 1000;

}  // namespace

bool TMessageBoxVirtualPortMessages::WarnOkCancel(const std::string& text) {
  return boxes_.DelayedMessageBox(text, TBoxType::Warning, kButtonOk | kButtonCancel,
                                  kWarningDelayMs) == kButtonOk;
}

bool TMessageBoxVirtualPortMessages::ErrorOkCancel(const std::string& text) {
  return boxes_.DelayedMessageBox(text, TBoxType::Error, kButtonOk | kButtonCancel,
                                  kErrorDelayMs) == kButtonOk;
}

void TMessageBoxVirtualPortMessages::Error(const std::string& text) {
  ErrorBox(boxes_, text);
}

}  // namespace korvane
