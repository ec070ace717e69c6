/*
 * Runs the menu commands Export Settings and Import Settings from the help window through the file
 * dialog to the transfer and its result box. Cancelling either dialog ends the run with false and
 * no message, while an exception from the transfer is shown in an error box. An import may
 * overwrite the same settings object that this code reads, so values that must survive it are
 * copied first and put back afterwards.
 */
#include "app/settings_transfer_command.h"

#include <exception>

#include "app/file_dialogs.h"
#include "app/main_window_settings.h"
#include "app/message_boxes.h"
#include "app/settings_transfer.h"

namespace korvane {
namespace {

// The success box takes no click before the user has seen it.
constexpr int kSuccessDelayMs = 500;

}  // namespace

TExImHelpText ExImHelpText(TSettingsTransfer kind) {
  const bool exporting = kind == TSettingsTransfer::Export;
  TExImHelpText text;
  text.Title = exporting ? "Export Settings" : "Import Settings";
  if (exporting) {
    text.Lines = {"With this function, you export your settings to a .kvps file.",
                  "After saving, you can restore the settings again with the Import Settings "
                  "function in the menu."};
  } else {
    text.Lines = {
        "With this function, you import your settings from a previously exported "
        ".kvps file.",
        "You can save a .kvps file with the Export Settings function in the menu."};
  }
  text.Contents = {"These settings include ", "- Options (Midi Thru on/off)",
                   "- window size and position", "- which translator preset is selected"};
  text.Hint =
      "This is helpful when you want to transfer your settings to another computer, give them "
      "to a friend, or you have to reinstall Windows.";
  text.Continue = "Click OK to continue, or Cancel to cancel this operation.";
  text.DontShowAgain = "Don't show this again";
  return text;
}

bool TSettingsTransferCommand::Run(TSettingsTransfer kind) {
  const bool exporting = kind == TSettingsTransfer::Export;
  bool& dontShow = exporting ? settings_.DontShowExSettings : settings_.DontShowImSettings;
  // Copied because `dontShow` is a reference into the settings that the import replaces.
  const bool dontShowBefore = dontShow;
  std::optional<bool> helpAnswer;
  if (!dontShow) {
    helpAnswer = dialogs_.Help(kind, dontShow);
    if (!helpAnswer) return false;
    // The import reads this key from the file; the answer given now wins.
    if (exporting) dontShow = *helpAnswer;
  }
  const TFileDialogSpec& dialog = exporting ? kExportSettingsDialog : kImportSettingsDialog;
  const std::optional<std::string> file = dialogs_.ChooseFile(
      dialog, TDialogProposal{"", ProposeSettingsFile(settings_.SettingsFilename, lastChosen_)});
  if (!file) return false;
  // Remembered before the transfer, so a file whose transfer fails can still be proposed next
  // time.
  lastChosen_ = *file;
  try {
    if (exporting) {
      ExportSettings(controller_, *file);
    } else {
      ImportSettings(controller_, *file);
    }
  } catch (const std::exception& error) {
    ErrorBox(boxes_, error.what());
    return false;
  }
  // Set after the transfer, because an import may have put the file's own value here.
  settings_.SettingsFilename = *file;
  // With the help shown and its box ticked, this stores true whatever the file held. With the help
  // skipped there is no answer, and the value from before the import returns.
  if (!exporting) settings_.DontShowImSettings = helpAnswer.value_or(dontShowBefore);
  boxes_.DelayedMessageBox(exporting ? kSettingsExportedText : kSettingsImportedText,
                           TBoxType::Information, kButtonOk, kSuccessDelayMs);
  return true;
}

}  // namespace korvane
