#pragma once

#include <QDialog>
#include <optional>

#include "app/settings_transfer_command.h"

class QCheckBox;

namespace korvane {

// The help window before Export Settings and Import Settings (TExImHelp): what the command
// does, and a check box not to show it again.
class TExImHelp final : public QDialog {
  Q_OBJECT

 public:
  TExImHelp(TSettingsTransfer kind, bool dontShowAgain, QWidget* owner);

  bool DontShowAgain() const;

  // Shown modal, centred on `owner`: none for Cancel, else the check box.
  static std::optional<bool> Ask(QWidget* owner, TSettingsTransfer kind, bool dontShowAgain);

 private:
  QCheckBox* dontShow_;
};

}  // namespace korvane
