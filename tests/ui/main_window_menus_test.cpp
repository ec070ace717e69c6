/*
 * Exercises the main window's menus, the tray menu and the dropping of list rows, on the shared
 * main window fixture. A test finds a menu or an action by its object name, triggers it and reads
 * the effect where it lands: the engine's key switches, the window's settings, the boxes shown or
 * the order of the presets. Settings move in two directions, from the running window by
 * CollectSettings and back into it by ApplySettings, so a test that edits a settings field by hand
 * applies it before looking at the window.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <QTest>
#include <memory>

#include "app/help_overview.h"
#include "app/program_identity.h"
#include "engine/translate_params.h"
#include "main_window_fixture.h"
#include "platform/fake/recording_shell.h"
#include "ui/main/main_actions.h"
#include "ui/main/preset_list_model.h"
#include "ui/main/translator_list_model.h"
#include "ui/shell/tray_icon.h"
#include "ui/shell/tray_menu.h"

namespace korvane {
namespace {

using Strings = std::vector<std::string>;

class MainWindowMenus : public test::MainWindowTest {
 protected:
  // These switches belong to the engine's context and not to the window, so tests can compare them
  // with the check marks and the settings.
  TKeySwitches& Keys() const { return controller->Engine()->Context().Keys; }

  // The captions of the menu's entries, "-" for a separator.
  static Strings Entries(const QMenu& menu) {
    Strings texts;
    for (const QAction* action : menu.actions())
      texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return texts;
  }
  QMenu& MenuNamed(const char* name) const {
    auto* menu = window->findChild<QMenu*>(QString::fromLatin1(name));
    EXPECT_NE(menu, nullptr) << name;
    return *menu;
  }

  // A click on the row of the list (or below the rows for -1), where a drag would start.
  static void Press(QTableView& view, int row) {
    // visualRect gives viewport coordinates, hence the click on the viewport and not on the view.
    // The point for -1 lies 2 pixels above the bottom edge, which is below the rows as long as
    // they don't fill the list.
    const QPoint at = row >= 0 ? view.visualRect(view.model()->index(row, 0)).center()
                               : QPoint(5, view.viewport()->height() - 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
  }
  // Drops what the list's rows carry on `row` (-1: below the rows); false when refused.
  static bool Drop(QTableView& view, int row) {
    QAbstractItemModel& model = *view.model();
    // The data comes from row 0 whatever is selected. The drop test expects the selected rows to
    // move, so the payload does not decide which rows go.
    const std::unique_ptr<QMimeData> data(model.mimeData({model.index(0, 0)}));
    // Row and column -1 with a valid parent mean a drop right on that item; with an invalid
    // parent, a drop on the empty area.
    const QModelIndex on = row >= 0 ? model.index(row, 0) : QModelIndex();
    const bool accepted = model.canDropMimeData(data.get(), Qt::MoveAction, -1, -1, on);
    // Called even after a refusal, so that a test can also see that a refused drop changes
    // nothing.
    model.dropMimeData(data.get(), Qt::MoveAction, -1, -1, on);
    return accepted;
  }
};

TEST_F(MainWindowMenus, MidiAndOptionsMenusHoldTheirCommands) {
  QMenu& midi = MenuNamed("MidiMenu");
  EXPECT_EQ(midi.title(), QStringLiteral("&MIDI"));
  EXPECT_EQ(Entries(midi), (Strings{"Open Used Devices", "-", "Rescan MIDI devices"}));
  EXPECT_EQ(Action("OpenUsedDevices")->statusTip(),
            QStringLiteral("Open all MIDI devices that are explicitly used (as aliases) in the "
                           "current project, and close all other MIDI devices."));
  QMenu& options = MenuNamed("OptionsMenu");
  EXPECT_EQ(options.title(), QStringLiteral("O&ptions"));
  EXPECT_EQ(Entries(options),
            (Strings{"Suppress outgoing keystroke when active",
                     "Ignore keystroke as Incoming Action when active", "-", "Confirm Program Exit",
                     "-", "Export Settings...", "Import Settings..."}));
  window->UpdateActions();
  for (QAction* action : midi.actions() + options.actions())
    EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
  for (const char* check :
       {"SuppressKeysWhenActive", "SuppressKeyInWhenActive", "ConfirmProgramExit"})
    EXPECT_TRUE(Action(check)->isCheckable()) << check;
  EXPECT_EQ(Action("ConfirmProgramExit")->statusTip(),
            QStringLiteral("If checked, closing the program will require a confirmation."));
}

// F1 opens the help page that comes with the program in the browser.
TEST_F(MainWindowMenus, HelpMenuOpensTheManualAndShowsTheAboutScreen) {
  EXPECT_EQ(Entries(MenuNamed("HelpMenu")), (Strings{"Help Overview", "&About"}));
  EXPECT_EQ(Action("HelpOverview")->shortcut(), QKeySequence(Qt::Key_F1));
  TRecordingShell shell;
  // The recorder takes the place of the desktop shell while the command runs, so the request can
  // be read back from it.
  SetShell(&shell);
  ASSERT_TRUE(Trigger("HelpOverview"));
  SetShell(nullptr);
  ASSERT_EQ(shell.Requests.size(), 1u);
  EXPECT_EQ(shell.Requests[0].File, FileUrl(HelpIndexFile(ProgramFolder())));
  EXPECT_TRUE(shell.Requests[0].Document);
}

TEST_F(MainWindowMenus, OptionsSetTheKeystrokeSwitchesAndTheExitQuestion) {
  ASSERT_TRUE(Trigger("SuppressKeysWhenActive"));
  EXPECT_TRUE(Keys().SuppressKeysWhenActive());
  EXPECT_FALSE(Keys().SuppressKeyInWhenActive());
  EXPECT_TRUE(Action("SuppressKeysWhenActive")->isChecked());
  ASSERT_TRUE(Trigger("SuppressKeyInWhenActive"));
  // Triggering a second time switches the first one off again, while the other stays on: the two
  // are independent toggles.
  ASSERT_TRUE(Trigger("SuppressKeysWhenActive"));
  EXPECT_FALSE(Keys().SuppressKeysWhenActive());
  EXPECT_TRUE(Keys().SuppressKeyInWhenActive());
  window->CollectSettings();
  EXPECT_FALSE(window->Settings().SuppressKeysWhenActive);
  EXPECT_TRUE(window->Settings().SuppressKeyInWhenActive);

  // Settings read at start switch them too.
  window->Settings().SuppressKeysWhenActive = true;
  window->ApplySettings();
  EXPECT_TRUE(Keys().SuppressKeysWhenActive());
  EXPECT_TRUE(Action("SuppressKeysWhenActive")->isChecked());

  // The fixture switched the exit question off.
  EXPECT_FALSE(Action("ConfirmProgramExit")->isChecked());
  // The menu entry is the inverse of the stored flag: "Confirm Program Exit" is checked while
  // DontAskForClose is false.
  ASSERT_TRUE(Trigger("ConfirmProgramExit"));
  EXPECT_FALSE(window->Settings().DontAskForClose);
  EXPECT_TRUE(Action("ConfirmProgramExit")->isChecked());
  ASSERT_TRUE(Trigger("ConfirmProgramExit"));
  EXPECT_TRUE(window->Settings().DontAskForClose);
}

TEST_F(MainWindowMenus, OpenUsedDevicesSaysWhenNothingChanged) {
  ASSERT_TRUE(Trigger("OpenUsedDevices"));
  EXPECT_EQ(boxes.Shown, Strings{"No MIDI ports needed to be opened or closed."});
  ASSERT_TRUE(Trigger("RescanMidiDevices"));
  // Rescanning shows no box of its own, so the count stays at 1.
  EXPECT_EQ(boxes.Shown.size(), 1u);
}

TEST_F(MainWindowMenus, ExportedSettingsComeBackByImport) {
  const std::string file = folder.File("mine.kvps");
  // Each file dialog takes one answer from the front: the first is for the export, the second for
  // the import.
  chosenFiles = {file, file};
  window->Settings().FriendlyDescriptions = true;
  ASSERT_TRUE(Trigger("SuppressKeysWhenActive"));
  window->ApplySettings();
  ASSERT_TRUE(Trigger("ExportSettings"));
  EXPECT_EQ(boxes.Shown, Strings{"Settings exported successfully."});
  EXPECT_EQ(window->Settings().SettingsFilename, file);

  // Both values are turned back, so that finding them on again below can only come from the
  // imported file.
  window->Settings().FriendlyDescriptions = false;
  ASSERT_TRUE(Trigger("SuppressKeysWhenActive"));
  window->ApplySettings();
  ASSERT_FALSE(window->Translators().Friendly());
  ASSERT_TRUE(Trigger("ImportSettings"));
  EXPECT_EQ(boxes.Shown.back(), "Settings imported successfully.");
  // The window's keys were read again and show.
  EXPECT_TRUE(window->Translators().Friendly());
  EXPECT_TRUE(Keys().SuppressKeysWhenActive());
  EXPECT_TRUE(Action("SuppressKeysWhenActive")->isChecked());
  // One help window for the export and one for the import.
  EXPECT_EQ(helpsShown, 2);

  // A cancelled help window goes no further.
  helpAnswer = std::nullopt;
  chosenFiles = {file};
  ASSERT_TRUE(Trigger("ExportSettings"));
  // The answer is still in the queue, so the file dialog did not open.
  EXPECT_EQ(chosenFiles.size(), 1u);
}

TEST_F(MainWindowMenus, TrayMenuListsThePresetsAndSharesTheMidiCommands) {
  TTrayAnimation tray;
  TTrayMenu menu(tray, *window);
  EXPECT_EQ(Entries(menu.Menu()), (Strings{"E&xit", "-", "MIDI", "-", "&Presets", "&Minimize"}));
  EXPECT_EQ(menu.Menu().defaultAction(), &menu.ShowItem());
  // Index 2 is the "MIDI" entry, after "E&xit" and a separator.
  const QMenu* midi = menu.Menu().actions()[2]->menu();
  ASSERT_NE(midi, nullptr);
  // The submenu holds the very action of the main window, so its state and handler are shared, not
  // copied.
  EXPECT_TRUE(midi->actions().contains(Action("OpenUsedDevices")));

  AddPreset("Drums", {});
  menu.Refresh();
  EXPECT_EQ(Entries(menu.Presets()), Strings{"Drums"});
  // A single inactive preset leaves the submenu disabled; below, with a second preset and the
  // first one active, it is enabled.
  EXPECT_FALSE(menu.Presets().menuAction()->isEnabled());

  Preset(0).SetActive(true);
  AddPreset("", {});
  menu.Refresh();
  EXPECT_EQ(Entries(menu.Presets()), (Strings{"Drums", "(unnamed)"}));
  EXPECT_TRUE(menu.Presets().menuAction()->isEnabled());
  const QList<QAction*> items = menu.Presets().actions();
  EXPECT_TRUE(items[0]->isChecked());
  EXPECT_FALSE(items[1]->isChecked());
  // Choosing a preset flips that one alone: the second goes on while the first stays on until it
  // is chosen itself.
  items[1]->trigger();
  EXPECT_TRUE(Preset(1).Active);
  items[0]->trigger();
  EXPECT_FALSE(Preset(0).Active);
}

TEST_F(MainWindowMenus, MinimizingKeepsTheWindowWhereNoTrayBringsItBack) {
  if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this desktop has a tray";
  TTrayAnimation tray;
  TTrayMenu menu(tray, *window);
  window->Settings().MinimizeToTray = true;
  menu.ShowItem().trigger();
  QTest::qWait(50);
  EXPECT_TRUE(window->isVisible());
  menu.Refresh();
  // Whether the window ends up minimized depends on the desktop, so the caption is checked against
  // the state it really has.
  EXPECT_EQ(menu.ShowItem().text(),
            window->isMinimized() ? QStringLiteral("&Show") : QStringLiteral("&Minimize"));
}

TEST_F(MainWindowMenus, RowsDroppedOnARowMoveByTheLimitedOffset) {
  for (const char* name : {"a", "b", "c", "d", "e"})
    AddPreset(name, {});
  QTableView& presets = window->PresetList();
  // The click marks the row the drag starts from but also changes the selection, so the rows to
  // move are selected after it.
  Press(presets, 1);
  SelectPresets({1, 2});
  // Four rows down is more than the selection can go: two.
  EXPECT_TRUE(Drop(presets, 4));
  // From the pressed row 1 to row 4 is three down, but row 2 of the selection is two short of the
  // last row, so b and c land on 3 and 4.
  EXPECT_EQ(PresetNames(), (Strings{"a", "d", "e", "b", "c"}));
  EXPECT_EQ(Selected(presets), (std::vector<int>{3, 4}));

  // Below the rows, or a drag that started below them: nothing moves.
  Press(presets, 3);
  SelectPresets({3});
  EXPECT_FALSE(Drop(presets, -1));
  Press(presets, -1);
  // Row 3 is selected again after the click below the rows, so what refuses the drop is the
  // missing start row and not an empty selection.
  SelectPresets({3});
  EXPECT_FALSE(Drop(presets, 0));
  EXPECT_EQ(PresetNames(), (Strings{"a", "d", "e", "b", "c"}));

  AddPreset("p", {"x", "y", "z"});
  SelectPresets({5});
  QTableView& entries = window->TranslatorList();
  Press(entries, 2);
  // The click itself selected z. Pressed on 2 and dropped on 0, it moves by minus two and x and y
  // slide down.
  EXPECT_TRUE(Drop(entries, 0));
  EXPECT_EQ(Names(Preset(5)), (Strings{"z", "x", "y"}));
  EXPECT_EQ(Selected(entries), std::vector<int>{0});
}

}  // namespace
}  // namespace korvane
