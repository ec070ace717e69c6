#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class TKVHighLevel;
class TMessageBoxes;
struct TDialogProposal;
struct TFileDialogSpec;
struct TMainWindowSettings;

enum class TSettingsTransfer { Export, Import };

// The texts of the export/import help window (TExImHelp), top to bottom.
struct TExImHelpText {
  // Also the window's caption.
  std::string_view Title;
  std::vector<std::string_view> Lines;
  std::vector<std::string_view> Contents;
  std::string_view Hint;
  std::string_view Continue;
  std::string_view DontShowAgain;
};
TExImHelpText ExImHelpText(TSettingsTransfer kind);

// The dialogs of Export Settings and Import Settings.
struct TSettingsTransferDialogs {
  // The help window with its check box as given; none when cancelled, else the check box.
  std::function<std::optional<bool>(TSettingsTransfer kind, bool dontShowAgain)> Help;
  std::function<std::optional<std::string>(const TFileDialogSpec& dialog,
                                           const TDialogProposal& proposal)>
      ChooseFile;
};

// Export Settings and Import Settings of the main window: the help window unless switched
// off, the file dialog proposing SettingsFilename (else the file chosen last, else
// "TranslatorSettings.kvps"), then every setting written to or read from that file; the
// import reads the main window's keys too (through the controller's settings reader). Main
// thread.
class TSettingsTransferCommand {
 public:
  TSettingsTransferCommand(TKVHighLevel& controller, TMessageBoxes& boxes,
                           TMainWindowSettings& settings, TSettingsTransferDialogs dialogs)
      : controller_(controller), boxes_(boxes), settings_(settings), dialogs_(std::move(dialogs)) {}

  // True when the settings went to or came from a file; a failure is shown in an error box.
  bool Run(TSettingsTransfer kind);

 private:
  TKVHighLevel& controller_;
  TMessageBoxes& boxes_;
  TMainWindowSettings& settings_;
  TSettingsTransferDialogs dialogs_;
  std::string lastChosen_;
};

}  // namespace korvane
