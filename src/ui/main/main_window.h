#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window_settings.h"
#include "app/match_glow.h"
#include "app/recent_files.h"
#include "app/settings_transfer_command.h"

class QMenu;
class QSplitter;
class QTableView;

namespace korvane {

class TErrorWindow;
class TEventMonitorPanel;
class TKeySwitches;
class TKVHighLevel;
class TLogWindowHost;
class TMainActions;
class TMainThreadInvoker;
class TMessageBoxes;
class TPanic;
class TPresetListModel;
class TProgramExit;
class TProjectEditing;
class TProjectFiles;
class TProjectWatch;
class TTranslatorListModel;
class TSettingsStore;
struct TDialogProposal;
struct TFileDialogSpec;
struct TUiState;

// The main window: the presets on the left, the entries of the current preset on the right,
// the commands of both lists and of the project in menus, context menus and the toolbar, the
// event monitor panel and the status bar. What the commands do to the project is the
// project-editing and project-file code's; the window asks the questions, shows the results
// and keeps the selection. Main thread; the project's notifications reach it there.
class TTransForm final : public QMainWindow {
  Q_OBJECT

 public:
  // The dialogs the commands open; the Qt dialogs unless replaced (tests).
  struct TDialogs {
    std::function<std::optional<std::string>(const TFileDialogSpec& dialog,
                                             const TDialogProposal& proposal)>
        ChooseFile;
    std::function<std::optional<std::string>(const std::string& title, const std::string& prompt,
                                             const std::string& text)>
        AskText;
    // The help window before Export Settings and Import Settings.
    std::function<std::optional<bool>(TSettingsTransfer kind, bool dontShowAgain)> ExImHelp;
  };

  // The controller's engine must exist; all must outlive the window.
  TTransForm(TKVHighLevel& controller, TMainThreadInvoker& mainThread, TMessageBoxes& boxes,
             TErrorWindow& errors, std::optional<TDialogs> dialogs = std::nullopt);
  ~TTransForm() override;

  TEventMonitorPanel& EventMonitor() const { return *eventMonitor_; }
  TLogWindowHost& Log() const { return *log_; }
  QTableView& PresetList() const { return *presetView_; }
  QTableView& TranslatorList() const { return *translatorView_; }
  TPresetListModel& Presets() const { return *presetModel_; }
  TTranslatorListModel& Translators() const { return *translatorModel_; }
  TMainActions& Actions() const { return *actions_; }
  TProjectEditing& Editing() const { return *editing_; }
  TProjectFiles& Files() const { return *files_; }
  TRecentFiles& Recent() { return recent_; }
  TMainWindowSettings& Settings() { return settings_; }
  // The File menu, which lists the recent files when it opens.
  QMenu& FileMenu() const { return *fileMenu_; }

  // The event monitor panel is wanted (View > Event Monitor).
  bool EventMonitorOn() const { return settings_.EventMonitor; }
  // Matching entries and presets light up (View > Highlight Matching Translators).
  bool HighlightOn() const { return settings_.HighlightMatches; }
  // How long Panic pauses after each channel.
  std::chrono::milliseconds PanicPause;

  // Shows what Settings() holds: the event monitor panel, the highlighting, friendly
  // descriptions, the widths of the lists and their columns.
  void ApplySettings();
  // Settings() takes the window's state to be written: the widths and whether the log window
  // is open.
  void CollectSettings();

  // Runs the command of that id (as its action does); false for an unknown id.
  bool RunCommand(const QString& id);
  // Loads a file as a recent file is loaded: the save question, then the project replaced.
  void OpenRecent(const std::string& file);
  // The project was replaced outside the window's commands: both lists, the selection, the
  // title and the recent files follow.
  void ShowProject();
  // Closes without a question (the program was asked to stop).
  void CloseWithoutAsking();
  // Another program asked this one to shut down: the close request (whatever its answer),
  // processing off, timers paused, ports closed; then the window closes.
  void ExternalShutdown();
  // Before the engine goes: the project's notifications no longer reach the window, and it
  // no longer looks at the entries. Its settings can still be collected.
  void StopFollowingProject();
  // The user's close went through: the recent files and settings are written back, unless
  // the run keeps them as they were.
  bool CloseConfirmed() const;
  void KeepSettingsUnwritten();
  // Enables and checks the commands for the state of now.
  void UpdateActions();
  // Activates or deactivates the preset at `position`, as its check box in the list does.
  void SetPresetActive(int position, bool active);

 signals:
  void eventMonitorChanged(bool on);
  // The window has closed: the program ends.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void BuildMenus();
  void ConnectLists();
  TUiState State() const;
  void UpdateTitle();

  // The project's notifications.
  void PresetListChanged();
  void PresetChanged(int position);
  // Both lists rendered from the project as it is; the current preset's entries on the right.
  void Rebuild();
  void PresetSelectionChanged();

  std::vector<int> SelectedPresets() const;
  std::vector<int> SelectedEntries() const;
  // Makes `rows` the selection of `view`, the first (or `focus`) the current row, scrolled into
  // view; no rows: none selected.
  void Select(QTableView& view, const std::vector<int>& rows, int focus = -1);
  void EditCaption(QTableView& view, int row);

  // Commands.
  void NewPreset();
  void DeletePresets(bool ask);
  void DuplicatePreset();
  void MovePresets(int offset);
  void RenamePreset(int position, const QString& name);
  void AddTranslator();
  void DeleteTranslators(bool ask);
  void DuplicateTranslator();
  void SetTranslatorsActive(const std::vector<int>& rows, bool active);
  void MoveTranslators(int offset);
  // Rows dragged from `sourceRow` of `view` onto `dropRow`: the selection moves by as much.
  void DropRows(const QTableView& view, int sourceRow, int dropRow);
  void RenameTranslator(int row, const QString& name);
  void CopyTranslators(bool cut);
  void PasteTranslators();
  // A project command of the project files; the lists and the title follow what it did.
  void ProjectCommand(const std::function<bool()>& command);
  // The lists, the title and the recent files after the project changed; the current preset
  // (else the first) selected when none is or when it is another one now.
  void FollowProject(bool presetChanged);
  // The text export dialog, proposing `name`; then the text written to the chosen file.
  void SaveAsText(const std::string& name, const std::string& text);
  void Panic();
  // The splash window as the about screen.
  void ShowAbout();
  // The help manual in the browser.
  void ShowHelp();
  void ToggleEventMonitor();
  void ToggleHighlight();
  void ShowHighlight();
  TKeySwitches& Keys() const;
  // The controller reads and writes the window's keys with the other settings.
  void FollowControllerSettings();
  // The glow of the rows whose entries (and presets) matched lately.
  void ShowMatches();
  void FillRecentFiles();
  void Error(const std::string& text);

  TKVHighLevel& controller_;
  TMessageBoxes& boxes_;
  TErrorWindow& errors_;
  TDialogs dialogs_;
  TMainWindowSettings settings_;
  // The file chosen last in a project dialog.
  std::string lastProjectFile_;
  TRecentFiles recent_{kMainWindowRecentFilesMax};
  std::unique_ptr<TProjectEditing> editing_;
  std::unique_ptr<TProjectFiles> files_;
  std::unique_ptr<TProgramExit> exit_;
  std::unique_ptr<TPanic> panic_;
  std::unique_ptr<TLogWindowHost> log_;
  std::unique_ptr<TProjectWatch> watch_;
  std::unique_ptr<TSettingsTransferCommand> transfer_;
  // The controller's settings handlers before the window's, given back when it goes.
  std::function<void(const TSettingsStore& reader)> previousReader_;
  std::function<void(TSettingsStore& writer)> previousWriter_;
  // Qt children.
  TPresetListModel* presetModel_;
  TTranslatorListModel* translatorModel_;
  QTableView* presetView_;
  QTableView* translatorView_;
  TEventMonitorPanel* eventMonitor_;
  TMainActions* actions_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* presetMenu_ = nullptr;
  QMenu* translatorMenu_ = nullptr;
  QSplitter* splitter_ = nullptr;
  std::vector<QAction*> recentActions_;
  TMatchGlow glow_;
  QTimer glowTimer_;
  // Renders of the lists run while above 0 ignore the lists' selection signals.
  int rebuilding_ = 0;
  bool closing_ = false;
};

}  // namespace korvane
