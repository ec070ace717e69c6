#include "app/settings_transfer_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/file_dialogs.h"
#include "app/main_window_settings.h"
#include "app/settings_store.h"

#include "controller_fixture.h"
#include "scripted_boxes.h"

namespace korvane::test {
namespace {

using Strings = std::vector<std::string>;

TEST(ExImHelpText, ExportAndImportSayWhatTheyDoAndShareTheRest) {
  const TExImHelpText out = ExImHelpText(TSettingsTransfer::Export);
  const TExImHelpText in = ExImHelpText(TSettingsTransfer::Import);
  EXPECT_EQ(out.Title, "Export Settings");
  EXPECT_EQ(in.Title, "Import Settings");
  EXPECT_EQ(out.Lines.front(), "With this function, you export your settings to a .kvps file.");
  EXPECT_EQ(in.Lines.back(),
            "You can save a .kvps file with the Export Settings function in the menu.");
  EXPECT_EQ(out.Contents, in.Contents);
  EXPECT_EQ(out.Contents.size(), 4u);
  EXPECT_EQ(in.Continue, "Click OK to continue, or Cancel to cancel this operation.");
  EXPECT_EQ(in.DontShowAgain, "Don't show this again");
}

// The command over the fixture's controller, whose settings writer writes `settings` (as the
// main window's does) and whose reader reads them back.
class SettingsTransferCommand : public ControllerTest {
 protected:
  // The callbacks are in place before the controller starts, and the command is built last because
  // it needs the controller that Make returns.
  void SetUp() override {
    ControllerTest::SetUp();
    TKVHighLevel& kv = Make();
    kv.OnSaveSettings = [this](TSettingsStore& writer) { settings.Write(writer); };
    kv.OnLoadSettings = [this](const TSettingsStore& reader) { settings.Read(reader); };
    kv.Start();
    command.emplace(kv, scripted, settings,
                    TSettingsTransferDialogs{
                        [this](TSettingsTransfer kind, bool) {
                          // Notes which help was asked for before answering, so the size of helps
                          // tells how often the window was shown.
                          helps.push_back(kind);
                          return helpAnswer;
                        },
                        [this](const TFileDialogSpec& dialog, const TDialogProposal& proposal) {
                          titles.emplace_back(dialog.Title);
                          // The proposal is recorded even when the dialog is then cancelled.
                          proposals.push_back(proposal.Name);
                          return chosen;
                        }});
  }

  TMainWindowSettings settings;
  TScriptedBoxes scripted;
  // Three answers: no value is Cancel, false is OK with the box left clear, true is OK with the
  // box ticked.
  std::optional<bool> helpAnswer = false;
  // No value stands for a cancelled file dialog.
  std::optional<std::string> chosen;
  std::vector<TSettingsTransfer> helps;
  Strings titles;
  Strings proposals;
  std::optional<TSettingsTransferCommand> command;
};

TEST_F(SettingsTransferCommand, ExportThenImportRoundTripsTheSettings) {
  const std::string file = folder.File("mine.kvps");
  chosen = file;
  settings.FriendlyDescriptions = true;
  EXPECT_TRUE(command->Run(TSettingsTransfer::Export));
  EXPECT_EQ(settings.SettingsFilename, file);
  EXPECT_EQ(scripted.Shown, Strings{"Settings exported successfully."});

  // Changed after the export, so the true found later can only have come out of the file.
  settings.FriendlyDescriptions = false;
  // The help's check box is kept, not the value the file holds.
  helpAnswer = true;
  EXPECT_TRUE(command->Run(TSettingsTransfer::Import));
  EXPECT_TRUE(settings.FriendlyDescriptions);
  EXPECT_TRUE(settings.DontShowImSettings);
  EXPECT_EQ(scripted.Shown.back(), "Settings imported successfully.");
  EXPECT_EQ(titles, (Strings{"Export Settings", "Import Settings"}));
  EXPECT_EQ(helps, (std::vector{TSettingsTransfer::Export, TSettingsTransfer::Import}));

  // No help window once its check box was ticked, though the file says otherwise.
  EXPECT_TRUE(command->Run(TSettingsTransfer::Import));
  EXPECT_EQ(helps.size(), 2u);
  EXPECT_TRUE(settings.DontShowImSettings);
}

TEST_F(SettingsTransferCommand, CancelledHelpOrDialogTransfersNothing) {
  helpAnswer = std::nullopt;
  EXPECT_FALSE(command->Run(TSettingsTransfer::Export));
  // A cancelled help ends the run before the file dialog is opened.
  EXPECT_TRUE(titles.empty());

  helpAnswer = true;
  EXPECT_FALSE(command->Run(TSettingsTransfer::Export));
  // The check box counts once OK was pressed, even when the dialog was cancelled.
  EXPECT_TRUE(settings.DontShowExSettings);
  EXPECT_TRUE(settings.SettingsFilename.empty());
  EXPECT_TRUE(scripted.Shown.empty());
}

TEST_F(SettingsTransferCommand, TheDialogProposesTheSettingsFileElseTheLastChosen) {
  chosen = folder.File("first.kvps");
  command->Run(TSettingsTransfer::Export);
  // With the setting empty, the command has only its own memory of the last choice to go by.
  settings.SettingsFilename.clear();
  chosen = std::nullopt;
  command->Run(TSettingsTransfer::Export);
  // A file named in the settings takes precedence over the remembered first.kvps.
  settings.SettingsFilename = "/else/where.kvps";
  command->Run(TSettingsTransfer::Import);
  // The first run had neither a setting nor an earlier choice and proposed the default name.
  EXPECT_EQ(proposals,
            (Strings{"TranslatorSettings.kvps", folder.File("first.kvps"), "/else/where.kvps"}));
}

TEST_F(SettingsTransferCommand, AFileWithoutSettingsIsReportedAndNotRemembered) {
  // The file is readable INI text but has no section with settings, so the import is refused: one
  // box is shown and the file name is not kept.
  chosen = WriteFile("other.kvps", "[Elsewhere]\nKey=1\n");
  EXPECT_FALSE(command->Run(TSettingsTransfer::Import));
  ASSERT_EQ(scripted.Shown.size(), 1u);
  EXPECT_NE(scripted.Shown.front().find("settings"), std::string::npos);
  EXPECT_TRUE(settings.SettingsFilename.empty());
}

}  // namespace
}  // namespace korvane::test
