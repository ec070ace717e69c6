#include "ui/monitor/log_window_host.h"

#include <string>

#include "app/global_variables_dump.h"
#include "app/kv_high_level.h"
#include "app/message_boxes.h"
#include "app/user_placement.h"
#include "engine/trans_engine.h"
#include "ui/monitor/log_window.h"
#include "ui/shell/qt_placement_window.h"

namespace korvane {

TLogWindowHost::TLogWindowHost(TKVHighLevel& controller, TMessageBoxes& boxes, QWidget& owner)
    : controller_(controller), boxes_(boxes), owner_(owner) {}

TLogWindowHost::~TLogWindowHost() {
  Close();
}

void TLogWindowHost::Open() {
  if (form_ == nullptr) {
    if (!DoNotShowWarning) {
      boxes_.CheckBoxMessageBox(kWarning, TBoxType::Warning, kButtonOk, DoNotShowWarning,
                                "Do not show this warning again");
    }
    // Owned by the owner until it closes; a window of its own.
    form_ = new TLoggerForm(&owner_);
    form_->setAttribute(Qt::WA_DeleteOnClose);
    form_->SetDumpHandler([this] { Dump(); });
    form_->OnClosed = [this] {
      if (form_ != nullptr) {
        const TQtPlacementWindow placed(*form_);
        SaveUserPlacement(placed, kLogWindowSection, kSizeAndPosition);
      }
      controller_.SetLogWindow(nullptr);
      // Freed later; a new command makes a new window.
      form_.clear();
      if (OnOpenChanged) OnOpenChanged(false);
    };
    controller_.SetLogWindow(form_);
    TQtPlacementWindow placed(*form_);
    RestoreUserPlacement(placed, kLogWindowSection, kSizeAndPosition);
  }
  form_->show();
  form_->raise();
  if (OnOpenChanged) OnOpenChanged(true);
}

// The logging ends at once; the window itself is freed by Qt's event loop, or with its owner.
void TLogWindowHost::Close() {
  if (form_ != nullptr) form_->close();
}

void TLogWindowHost::Dump() {
  TTransEngine* engine = controller_.Engine();
  if (engine == nullptr || form_ == nullptr) return;
  for (const std::string& line : GlobalVariablesDump(engine->Context().Globals))
    form_->LogLine(line);
}

}  // namespace korvane
