#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/action_registration.h"
#include "app/kv_high_level.h"
#include "app/scripted_boxes.h"
#include "app/temp_config_home.h"
#include "engine/preset_handler.h"
#include "engine/trans_engine.h"
#include "engine/trans_list.h"
#include "midi/midi_alias.h"
#include "midi/midi_router.h"
#include "platform/loopback/loopback_midi_system.h"
#include "support/temp_dir.h"
#include "ui/main/main_window.h"
#include "ui/monitor/error_window.h"
#include "ui/shell/qt_main_thread.h"

namespace korvane::test {

// The main window over a controller with loopback devices (input "Keys", output "Synth"), in a
// configuration folder of its own, with boxes that answer from a script and file dialogs and
// input boxes that answer from lists. The exit question is switched off.
class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterAllActions(); }

  MainWindowTest() {
    TMidiAliasManager::Instance().ClearAliases();
    TMidiRouter::Instance().ClearRoutes();
    TKVHighLevelSetup setup;
    setup.MainThread = &mainThread;
    setup.Boxes = &boxes;
    setup.MidiSystem = [this] {
      auto system = std::make_unique<TLoopbackMidiSystem>();
      system->AddDevice(TMidiDirection::Input, "Keys");
      system->AddDevice(TMidiDirection::Output, "Synth");
      midi = system.get();
      return system;
    };
    setup.ProgramFile = folder.File("korvane");
    setup.DebugOutput = [](std::string_view) {};
    controller = std::make_unique<TKVHighLevel>(std::move(setup));
    controller->CreateEngine();
    TTransForm::TDialogs dialogs{
        [this](const TFileDialogSpec&, const TDialogProposal&) { return Next(chosenFiles); },
        [this](const std::string&, const std::string&, const std::string&) {
          return Next(enteredTexts);
        },
        [this](TSettingsTransfer, bool) {
          ++helpsShown;
          return helpAnswer;
        }};
    window = std::make_unique<TTransForm>(*controller, mainThread, boxes, errors, dialogs);
    window->Settings().DontAskForClose = true;
    // In-place editors open only in a shown list.
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  ~MainWindowTest() override {
    window.reset();
    errors.Close();
    controller->Shutdown();
    controller.reset();
    TMidiRouter::Instance().ClearRoutes();
    TMidiAliasManager::Instance().ClearAliases();
  }

  TPresetHandler& Project() const { return controller->Engine()->Project(); }
  TTransList& Preset(int position) const { return *Project().Get(position); }

  // The command's action, as a menu, a button or its key would trigger it; false when the
  // command is disabled.
  bool Trigger(const char* id) {
    window->UpdateActions();
    QAction* action = Action(id);
    if (action == nullptr || !action->isEnabled()) return false;
    action->trigger();
    return true;
  }
  QAction* Action(const char* id) const {
    return window->findChild<QAction*>(QString::fromLatin1(id));
  }

  static void Select(QTableView& view, const std::vector<int>& rows) {
    QItemSelection selection;
    for (int row : rows)
      selection.select(view.model()->index(row, 0),
                       view.model()->index(row, view.model()->columnCount() - 1));
    view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.empty())
      view.selectionModel()->setCurrentIndex(view.model()->index(rows.front(), 0),
                                             QItemSelectionModel::NoUpdate);
  }
  static std::vector<int> Selected(const QTableView& view) {
    std::vector<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
      rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  void SelectPresets(const std::vector<int>& rows) { Select(window->PresetList(), rows); }
  void SelectEntries(const std::vector<int>& rows) { Select(window->TranslatorList(), rows); }

  // A preset of that name with entries of those names (MIDI notes in, controllers out),
  // appended to the project.
  TTransList& AddPreset(const std::string& name, const std::vector<std::string>& entries) {
    EXPECT_TRUE(Project().AddPreset(name));
    TTransList& preset = Preset(Project().Count() - 1);
    for (const std::string& entry : entries) {
      TEntryRef made = TEntryRef::Make("MID1904060", nullptr, "", "MID1B00101");
      made->Name = entry;
      preset.Add(made);
    }
    return preset;
  }

  static std::vector<std::string> Names(const TTransList& preset) {
    std::vector<std::string> names;
    for (int i = 0; i < preset.Count(); ++i)
      names.push_back(preset.Get(i)->Name);
    return names;
  }
  std::vector<std::string> PresetNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < Project().Count(); ++i)
      names.push_back(Preset(i).Name);
    return names;
  }

  TTempConfigHome config;
  TTempDir folder;
  TQtMainThread mainThread;
  TScriptedBoxes boxes;
  TErrorWindow errors;
  // What the file dialogs and input boxes answer, in order; none (cancel) when empty.
  std::deque<std::string> chosenFiles;
  std::deque<std::string> enteredTexts;
  // What the export/import help answers: none (Cancel), else its check box.
  std::optional<bool> helpAnswer = false;
  int helpsShown = 0;
  // Owned by the controller.
  TLoopbackMidiSystem* midi = nullptr;
  std::unique_ptr<TKVHighLevel> controller;
  std::unique_ptr<TTransForm> window;

 private:
  static std::optional<std::string> Next(std::deque<std::string>& answers) {
    if (answers.empty()) return std::nullopt;
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace korvane::test
