/*
 * Runs the main window's commands against a real controller, project and pair of list models, and
 * checks project, lists, title and boxes after each. Most tests add presets, select rows, trigger
 * an action by its id and compare names and selection afterwards. Answers for boxes and dialogs
 * are queued before the command that asks for them; a delete question with nothing scripted goes
 * through. In-place editors and changes from other threads finish through the event loop, so the
 * tests run events before they look at the result.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <thread>

#include "app/program_identity.h"
#include "app/project_editing.h"
#include "engine/entry_clipboard.h"
#include "main_window_fixture.h"
#include "midi/midi_manager.h"
#include "qt_patience.h"
#include "support/file_text.h"
#include "ui/main/preset_list_model.h"
#include "ui/main/translator_list_model.h"
#include "ui/monitor/event_monitor_panel.h"
#include "ui/monitor/log_window_host.h"

namespace korvane {
namespace {

using test::ProcessEventsUntil;

// Adds to the shared fixture the handling of in-place editors and direct reads of model cells. The
// cells are read from the models, not from the painted views.
class MainWindow : public test::MainWindowTest {
 protected:
  // Types `text` into the in-place editor of the list and ends the edit with Enter.
  static void TypeIntoEditor(QTableView& view, const QString& text) {
    QLineEdit* editor = view.findChild<QLineEdit*>();
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with its
    // next line.
    ASSERT_NE(editor, nullptr) << "no in-place editor";
    // The editor may already hold the old name, and typed keys would be added to it.
    editor->clear();
    QTest::keyClicks(editor, text);
    EndEdit(editor, Qt::Key_Return);
  }
  // The delegate commits and closes the editor through a queued call; the editor is gone
  // afterwards.
  static void EndEdit(QLineEdit* editor, Qt::Key key) {
    ASSERT_NE(editor, nullptr) << "no in-place editor";
    QTest::keyClick(editor, key);
    QCoreApplication::processEvents();
    // processEvents alone can leave an object marked with deleteLater alive. Sending those events
    // here makes sure that a later findChild does not return the finished editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QString Title() const { return window->windowTitle(); }
  QVariant TranslatorCell(int row, int column, int role = Qt::DisplayRole) const {
    return window->Translators().data(window->Translators().index(row, column), role);
  }
  QVariant PresetCell(int row, int column, int role = Qt::DisplayRole) const {
    return window->Presets().data(window->Presets().index(row, column), role);
  }
};

// Both models keep their promises to the views through a run of commands that add, rename,
// move, delete and switch.
TEST_F(MainWindow, ModelsStayConsistentThroughTheCommands) {
  // The testers are attached while the lists are still empty, so they watch every change from the
  // first row on. Fatal mode ends the run at the command that broke the model, not at some later
  // check.
  QAbstractItemModelTester presets(&window->Presets(),
                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester entries(&window->Translators(),
                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
  AddPreset("Drums", {"kick", "snare", "hat"});
  EXPECT_TRUE(Trigger("NewPreset"));
  EXPECT_TRUE(Trigger("NewPreset"));
  SelectPresets({0});
  SelectEntries({1});
  EXPECT_TRUE(Trigger("AddTranslator"));
  EXPECT_TRUE(Trigger("DuplicateTranslator"));
  EXPECT_TRUE(Trigger("MoveTranslatorTop"));
  EXPECT_TRUE(Trigger("DeleteTranslatorsNow"));
  // Selects rows with a gap between them, so the move has to shift more than one block of rows.
  SelectPresets({0, 2});
  EXPECT_TRUE(Trigger("MovePresetBottom"));
  EXPECT_TRUE(Trigger("DeletePresetNow"));
  // The project has unsaved changes by now, so closing asks whether to save; No drops them, which
  // leaves both models empty.
  boxes.Script = {{kButtonNo}};
  EXPECT_TRUE(Trigger("CloseProject"));
  EXPECT_EQ(window->Presets().rowCount(), 0);
  EXPECT_EQ(window->Translators().rowCount(), 0);
}

TEST_F(MainWindow, ListsShowThePresetsAndTheEntriesOfTheSelectedPreset) {
  AddPreset("", {});
  TTransList& drums = AddPreset("Drums", {"kick", "snare"});
  drums.Get(1)->Stop = true;
  Preset(0).SetActive(true);
  EXPECT_EQ(PresetCell(0, 0), QStringLiteral("(unnamed)"));
  EXPECT_EQ(PresetCell(0, 0, Qt::CheckStateRole), Qt::Checked);
  EXPECT_EQ(PresetCell(1, 0), QStringLiteral("Drums"));
  EXPECT_EQ(PresetCell(1, 1), QStringLiteral("1"));
  EXPECT_EQ(PresetCell(1, 0, Qt::CheckStateRole), Qt::Unchecked);
  // No preset is selected yet, so the entry list has nothing to show although the project has
  // entries.
  EXPECT_EQ(window->Translators().rowCount(), 0);

  SelectPresets({1});
  ASSERT_EQ(window->Translators().rowCount(), 2);
  EXPECT_EQ(TranslatorCell(1, 0), QStringLiteral("snare"));
  EXPECT_EQ(TranslatorCell(1, 1), QStringLiteral("1"));
  EXPECT_EQ(TranslatorCell(1, 4), QStringLiteral("stop"));
  const QAbstractItemModel& model = window->Translators();
  EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole),
            QStringLiteral("Incoming Trigger"));
  EXPECT_FALSE(TranslatorCell(0, 2).toString().isEmpty());

  // Several presets selected: no current preset, no entries.
  SelectPresets({0, 1});
  EXPECT_EQ(window->Translators().rowCount(), 0);
}

TEST_F(MainWindow, NewPresetsAreNamedSelectedAndMarkTheProjectModified) {
  EXPECT_EQ(Title(), QString::fromUtf8(kProgramTitle));
  ASSERT_TRUE(Trigger("NewPreset"));
  // The in-place editor is open on the new row; leaving it as it is keeps the name.
  EndEdit(window->PresetList().findChild<QLineEdit*>(), Qt::Key_Escape);
  ASSERT_TRUE(Trigger("NewPreset"));
  // The second new preset gets a number because the plain name is already taken by the first.
  EXPECT_EQ(PresetNames(), (std::vector<std::string>{"New Preset", "New Preset 2"}));
  EXPECT_TRUE(Preset(1).Active);
  EXPECT_EQ(Selected(window->PresetList()), std::vector<int>{1});
  EXPECT_EQ(Title(), QString::fromUtf8(kProgramTitle) + QStringLiteral(" * "));
}

// One name typed into the editor and the message expected for it.
struct TPresetRenameCase {
  const char* Typed;
  const char* Error;  // empty: accepted
};

// Renaming in place through the list's editor: accepted names are taken, refused ones are
// reported, keep the old name and open the editor again.
TEST_F(MainWindow, PresetsAreRenamedInPlaceAndRefusedNamesReported) {
  // The two refusals by comparison ignore case: "[NONE]" is met by the message about "[none]", and
  // "bass" collides with the second preset, "Bass".
  const TPresetRenameCase cases[] = {
      {"Drums", ""},
      {"[NONE]", "You can't name a Preset \"[none]\"."},
      {"", "This is an invalid name for a Preset"},
      {"bass", "A Preset with this name already exists !"},
  };
  AddPreset("Keys", {});
  AddPreset("Bass", {});
  for (const TPresetRenameCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    // Read again for each case, since an accepted name stays: "Keys" becomes "Drums" in the first
    // case, and the three refused ones must then leave "Drums".
    const std::string before = Preset(0).Name;
    boxes.Shown.clear();
    SelectPresets({0});
    ASSERT_TRUE(Trigger("RenamePreset"));
    TypeIntoEditor(window->PresetList(), QString::fromUtf8(c.Typed));
    if (*c.Error == '\0') {
      EXPECT_EQ(Preset(0).Name, c.Typed);
      EXPECT_TRUE(boxes.Shown.empty());
      continue;
    }
    EXPECT_EQ(Preset(0).Name, before);
    EXPECT_EQ(boxes.Shown, std::vector<std::string>{c.Error});
    // The editor opens again some time after the message, so the test waits for it. Escape then
    // closes it, because the next case starts with a rename of its own.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return window->PresetList().findChild<QLineEdit*>() != nullptr; }));
    EndEdit(window->PresetList().findChild<QLineEdit*>(), Qt::Key_Escape);
  }
  EXPECT_EQ(Preset(0).Name, "Drums");
}

TEST_F(MainWindow, APresetNamedNoneCannotBeRenamedInPlace) {
  AddPreset("[none]", {});
  // Without the editable flag the view opens no editor on the row, so the rename is stopped before
  // anything is typed.
  EXPECT_FALSE(window->Presets().flags(window->Presets().index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(MainWindow, DuplicatePresetAppendsANamedCopyOrAsksForAName) {
  AddPreset("Copy (3) of Drums", {"kick", "snare"});
  AddPreset("Copy of Drums", {});
  SelectPresets({0});
  ASSERT_TRUE(Trigger("DuplicatePreset"));
  ASSERT_EQ(Project().Count(), 3);
  // The copy's name is built from "Drums", not from the whole "Copy (3) of Drums". "Copy of Drums"
  // is taken, so the first free number, 2, is used.
  EXPECT_EQ(Preset(2).Name, "Copy (2) of Drums");
  EXPECT_EQ(Names(Preset(2)), (std::vector<std::string>{"kick", "snare"}));
  EXPECT_EQ(Selected(window->PresetList()), std::vector<int>{2});

  // A preset without a name: the copy is named by the user, again after a refused name.
  AddPreset("", {"pad"});
  SelectPresets({3});
  // The first answer differs from the existing "Copy of Drums" in case alone and is refused, so
  // the question comes a second time and takes the next answer.
  enteredTexts = {"copy of drums", "Pads"};
  ASSERT_TRUE(Trigger("DuplicatePreset"));
  EXPECT_EQ(boxes.Shown, std::vector<std::string>{"A Preset with this name already exists !"});
  EXPECT_EQ(Preset(3).Name, "Pads");
  // An empty queue shows that both answers were used.
  EXPECT_TRUE(enteredTexts.empty());
}

TEST_F(MainWindow, DeletePresetsAsksAndNoKeepsThem) {
  AddPreset("Drums", {});
  AddPreset("Keys", {});
  AddPreset("Bass", {});
  SelectPresets({1});
  boxes.Script = {{kButtonNo}};
  ASSERT_TRUE(Trigger("DeletePreset"));
  EXPECT_EQ(boxes.Shown, std::vector<std::string>{
                             "Are you sure to delete Preset \"Keys\" ?\r\nThis can't be undone "
                             "later !"});
  EXPECT_EQ(Project().Count(), 3);

  // The one scripted No is spent, so the same question now lets the deletion through.
  ASSERT_TRUE(Trigger("DeletePreset"));
  EXPECT_EQ(PresetNames(), (std::vector<std::string>{"Drums", "Bass"}));
  // "Bass" has moved up to row 1, the place of the deleted preset, and is selected there.
  EXPECT_EQ(Selected(window->PresetList()), std::vector<int>{1});

  SelectPresets({0, 1});
  boxes.Shown.clear();
  ASSERT_TRUE(Trigger("DeletePreset"));
  // Two presets are deleted on a single question.
  EXPECT_EQ(boxes.Shown.size(), 1u);
  EXPECT_EQ(Project().Count(), 0);
  EXPECT_EQ(window->Translators().rowCount(), 0);
}

// A move command without its "MovePreset" or "MoveTranslator" prefix, the rows selected before it
// and the rows where they should be afterwards. Both lists have the same length and order: the row
// at Selected[i] ends at Expected[i].
struct TMoveCase {
  const char* Command;
  std::vector<int> Selected;
  std::vector<int> Expected;
};

// The selection moves as one block with its gaps. Top takes rows 2 and 4 to 0 and 2, not to 0 and
// 1; Bottom takes 0 and 2 to 2 and 4. Up from row 0 has no room and changes nothing, yet the
// command still counts as enabled.
const TMoveCase kMoveCases[] = {
    {"Up", {2, 4}, {1, 3}},     {"Top", {2, 4}, {0, 2}}, {"Down", {1, 2}, {2, 3}},
    {"Bottom", {0, 2}, {2, 4}}, {"Up", {0}, {0}},
};

TEST_F(MainWindow, MovePresetsKeepsTheGapsOfTheSelection) {
  for (const TMoveCase& c : kMoveCases) {
    SCOPED_TRACE(c.Command);
    // Starts each case with a to e in order again, so the name expected at a new place follows
    // from the old row: 'a' plus 2 is "c".
    while (Project().Count() > 0)
      Project().DeletePreset(0);
    for (const char* name : {"a", "b", "c", "d", "e"})
      AddPreset(name, {});
    SelectPresets(c.Selected);
    ASSERT_TRUE(Trigger((std::string("MovePreset") + c.Command).c_str()));
    EXPECT_EQ(Selected(window->PresetList()), c.Expected);
    for (size_t i = 0; i < c.Selected.size(); ++i)
      EXPECT_EQ(Preset(c.Expected[i]).Name, std::string(1, static_cast<char>('a' + c.Selected[i])));
    // Column 1 shows the row's number, which has to follow the preset to its new place.
    EXPECT_EQ(PresetCell(c.Expected.front(), 1), QString::number(c.Expected.front()));
  }
}

TEST_F(MainWindow, MoveTranslatorsKeepsTheGapsOfTheSelection) {
  AddPreset("p", {"a", "b", "c", "d", "e"});
  SelectPresets({0});
  for (const TMoveCase& c : kMoveCases) {
    SCOPED_TRACE(c.Command);
    // This test keeps one preset through all cases, so the order left by the previous move is the
    // starting point of the next and has to be read first.
    const std::vector<std::string> before = Names(Preset(0));
    SelectEntries(c.Selected);
    ASSERT_TRUE(Trigger((std::string("MoveTranslator") + c.Command).c_str()));
    EXPECT_EQ(Selected(window->TranslatorList()), c.Expected);
    for (size_t i = 0; i < c.Selected.size(); ++i)
      EXPECT_EQ(Preset(0).Get(c.Expected[i])->Name, before[c.Selected[i]]);
  }
}

// The check boxes switch presets and entries; the project's own switches show in the boxes.
TEST_F(MainWindow, CheckBoxesActivatePresetsAndEntries) {
  AddPreset("Drums", {"kick"});
  SelectPresets({0});
  QTableView& presets = window->PresetList();
  const QModelIndex first = window->Presets().index(0, 0);
  // Goes through the model the way a click on the check box does, without needing the box's
  // position on screen.
  ASSERT_TRUE(presets.model()->setData(first, Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(Preset(0).Active);
  EXPECT_EQ(PresetCell(0, 0, Qt::CheckStateRole), Qt::Checked);

  const QModelIndex entry = window->Translators().index(0, 0);
  ASSERT_TRUE(window->Translators().setData(entry, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(Preset(0).Get(0)->Active);
  EXPECT_EQ(TranslatorCell(0, 0, Qt::CheckStateRole), Qt::Unchecked);
  // Switching an entry off counts as a change to the project.
  EXPECT_TRUE(window->Editing().ShownModified());

  SelectEntries({0});
  ASSERT_TRUE(Trigger("ActivateTranslators"));
  EXPECT_TRUE(Preset(0).Get(0)->Active);
  EXPECT_EQ(TranslatorCell(0, 0, Qt::CheckStateRole), Qt::Checked);
}

// A preset switched on another thread (by MIDI) shows in its row once the GUI thread is back,
// and a window gone meanwhile is not touched.
TEST_F(MainWindow, PresetsSwitchedOnAnotherThreadShowInTheList) {
  AddPreset("Drums", {});
  // After join the preset is already switched; what may still be on its way is the notice to the
  // list, which needs the GUI thread's event loop.
  std::thread([&] { Preset(0).SetActive(true); }).join();
  EXPECT_TRUE(
      ProcessEventsUntil([&] { return PresetCell(0, 0, Qt::CheckStateRole) == Qt::Checked; }));

  std::thread([&] { Preset(0).SetActive(false); }).join();
  // The window goes before events run again, so a notice still queued from the thread comes up for
  // delivery when its receiver is gone. Getting through processEvents is the whole check.
  window.reset();
  QCoreApplication::processEvents();
}

TEST_F(MainWindow, AddInsertsAfterTheFocusedRowOrAppendsAndMakesAPresetWhenThereIsNone) {
  ASSERT_TRUE(Trigger("AddTranslator"));
  // Here "(unnamed)" is the stored name of the preset made for the entry, whereas a preset with an
  // empty name merely displays that text.
  ASSERT_EQ(PresetNames(), std::vector<std::string>{"(unnamed)"});
  EXPECT_TRUE(Preset(0).Active);
  EXPECT_EQ(Selected(window->PresetList()), std::vector<int>{0});
  TypeIntoEditor(window->TranslatorList(), QStringLiteral("first"));
  EXPECT_EQ(Names(Preset(0)), std::vector<std::string>{"first"});

  ASSERT_TRUE(Trigger("AddTranslator"));
  TypeIntoEditor(window->TranslatorList(), QStringLiteral("last"));
  // With row 0 selected the new entry goes in at row 1, between "first" and "last". The entry
  // before it was added while "first" was still the latest row, so it landed at the end.
  SelectEntries({0});
  ASSERT_TRUE(Trigger("AddTranslator"));
  EndEdit(window->TranslatorList().findChild<QLineEdit*>(), Qt::Key_Escape);
  EXPECT_EQ(Names(Preset(0)), (std::vector<std::string>{"first", "New Translator", "last"}));
  EXPECT_EQ(Selected(window->TranslatorList()), std::vector<int>{1});
  // "last" was pushed from row 1 to row 2, and its number column follows.
  EXPECT_EQ(TranslatorCell(2, 1), QStringLiteral("2"));

  // An empty name is refused and the old one stays.
  ASSERT_TRUE(Trigger("RenameTranslator"));
  TypeIntoEditor(window->TranslatorList(), QString());
  EXPECT_EQ(boxes.Shown, std::vector<std::string>{"This is no valid name."});
  EXPECT_EQ(Preset(0).Get(1)->Name, "New Translator");
}

TEST_F(MainWindow, DuplicateAndDeleteTranslators) {
  AddPreset("p", {"a", "b", "c"});
  SelectPresets({0});
  SelectEntries({1});
  ASSERT_TRUE(Trigger("DuplicateTranslator"));
  EXPECT_EQ(Names(Preset(0)), (std::vector<std::string>{"a", "b", "b", "c"}));
  // The copy stands right behind its original, and the copy is the one selected, so the delete
  // below removes row 2.
  EXPECT_EQ(Selected(window->TranslatorList()), std::vector<int>{2});

  boxes.Script = {{kButtonNo}};
  ASSERT_TRUE(Trigger("DeleteTranslators"));
  EXPECT_EQ(boxes.Shown, std::vector<std::string>{"Are you sure to delete Translator \"b\" ?"});
  EXPECT_EQ(Preset(0).Count(), 4);

  // A later row: the row now at its place is selected.
  ASSERT_TRUE(Trigger("DeleteTranslators"));
  EXPECT_EQ(Names(Preset(0)), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Selected(window->TranslatorList()), std::vector<int>{2});

  // The first row: nothing selected afterwards.
  SelectEntries({0, 1});
  // The next check compares the complete list of messages, so the earlier questions are cleared
  // first.
  boxes.Shown.clear();
  ASSERT_TRUE(Trigger("DeleteTranslators"));
  EXPECT_EQ(boxes.Shown, std::vector<std::string>{"Are you sure to delete these 2 Translators ?"});
  EXPECT_EQ(Names(Preset(0)), std::vector<std::string>{"c"});
  EXPECT_TRUE(Selected(window->TranslatorList()).empty());
  EXPECT_FALSE(Action("DeleteTranslators")->isEnabled());
}

// Copy puts both forms on the clipboard; Paste appends the entries to another preset and
// selects them; Cut takes them away.
TEST_F(MainWindow, CutCopyAndPasteBetweenPresetsAndAsText) {
  AddPreset("Drums", {"kick", "snare", "hat"});
  AddPreset("Keys", {"lead"});
  SelectPresets({0});
  // Picks rows 0 and 2, so the checks below can tell the numbers in the text from a count of the
  // copied entries.
  SelectEntries({0, 2});
  ASSERT_TRUE(Trigger("CopyTranslators"));
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  const QString text = data->text();
  // The readable form keeps each entry's row in its preset: "hat" is Translator 2 although it is
  // the second one copied.
  EXPECT_TRUE(text.startsWith(QStringLiteral("Translator 0: kick\nOptions: stop=false\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Translator 2: hat"))) << text.toStdString();
  // The other form sits under the program's own MIME type, with CRLF between its lines where the
  // readable text has a bare LF.
  EXPECT_TRUE(data->data(QString::fromLatin1(kTranslatorClipboardMimeType.data()))
                  .startsWith("Name=kick\r\nIncoming="));
  EXPECT_EQ(Preset(0).Count(), 3);

  SelectPresets({1});
  SelectEntries({0});
  ASSERT_TRUE(Trigger("PasteTranslators"));
  EXPECT_EQ(Names(Preset(1)), (std::vector<std::string>{"lead", "kick", "hat"}));
  EXPECT_EQ(Selected(window->TranslatorList()), (std::vector<int>{1, 2}));
  EXPECT_EQ(window->TranslatorList().currentIndex().row(), 1);
  // Equal incoming texts show that the trigger came along with the name.
  EXPECT_EQ(Preset(1).Get(1)->GetIncomingText(), Preset(0).Get(0)->GetIncomingText());

  SelectEntries({0});
  ASSERT_TRUE(Trigger("CutTranslators"));
  EXPECT_EQ(Names(Preset(1)), (std::vector<std::string>{"kick", "hat"}));
  // Paste takes the cut "lead" from the clipboard to the end of the first preset, after its three
  // entries.
  SelectPresets({0});
  ASSERT_TRUE(Trigger("PasteTranslators"));
  EXPECT_EQ(Names(Preset(0)), (std::vector<std::string>{"kick", "snare", "hat", "lead"}));
  EXPECT_TRUE(boxes.Shown.empty());

  // Plain text alone is no entry: Paste is disabled.
  QApplication::clipboard()->setText(QStringLiteral("Name=x"));
  EXPECT_FALSE(Trigger("PasteTranslators"));
}

// The save question before Close, with each of its answers: whatever the answer, nothing the
// user made is lost without being asked.
TEST_F(MainWindow, CloseAsksToSaveAndNoAnswerLosesWork) {
  // An answer to the save question, the presets left in the project after it, and whether the
  // unsaved preset got into the file. Cancel leaves 2: "Drums" and the new preset.
  struct TCase {
    TBoxButton Answer;
    int PresetsLeft;
    bool FileHasNewPreset;
  };
  const TCase cases[] = {{kButtonYes, 0, true}, {kButtonNo, 0, false}, {kButtonCancel, 2, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    // The answer's number is part of the name, so each case writes to its own file and shows its
    // own title.
    const std::string file = folder.File("live" + std::to_string(c.Answer) + ".kvpj");
    AddPreset("Drums", {"kick"});
    chosenFiles = {file};
    // Saving first gives the project a file, and the title shows " - " for unchanged. The new
    // preset below turns that into " * ".
    ASSERT_TRUE(Trigger("SaveProjectAs"));
    EXPECT_EQ(Title(),
              QStringLiteral("live%1.kvpj - ").arg(c.Answer) + QString::fromUtf8(kProgramTitle));
    ASSERT_TRUE(Trigger("NewPreset"));
    EndEdit(window->PresetList().findChild<QLineEdit*>(), Qt::Key_Escape);
    EXPECT_EQ(Title(),
              QStringLiteral("live%1.kvpj * ").arg(c.Answer) + QString::fromUtf8(kProgramTitle));

    boxes.Shown.clear();
    boxes.Script = {{c.Answer}};
    ASSERT_TRUE(Trigger("CloseProject"));
    ASSERT_FALSE(boxes.Shown.empty());
    EXPECT_EQ(boxes.Shown.front(), "You have made changes to Project \"live" +
                                       std::to_string(c.Answer) +
                                       ".kvpj\". Do you want to save it ?");
    EXPECT_EQ(Project().Count(), c.PresetsLeft);
    // The file was written before the new preset was made, so its name can be in there only if the
    // answer led to another save. That save needs no dialog, as the queue of chosen files is empty
    // by then.
    EXPECT_EQ(test::ReadFileText(file).find("New Preset") != std::string::npos, c.FileHasNewPreset);
    if (c.Answer == kButtonCancel) {
      EXPECT_TRUE(window->Editing().ShownModified());
      // Cancel keeps the project open, so it is closed again with No, and the checks below hold
      // for each of the cases.
      boxes.Script = {{kButtonNo}};
      ASSERT_TRUE(Trigger("CloseProject"));
    }
    EXPECT_EQ(Project().Count(), 0);
    EXPECT_EQ(Title(), QString::fromUtf8(kProgramTitle));
  }
}

// Another program's shutdown request asks to save what changed, then the window closes with
// processing off and the ports closed; a second request finds it closing.
TEST_F(MainWindow, AShutdownRequestSavesWhatChangedAndCloses) {
  TMidiManager& ports = controller->Ports();
  const int synth = ports.FindEntry("Synth", false);
  // Opens a port beforehand, so the check that it is closed after the shutdown means something.
  ports.OpenPort(synth, false, false);
  const std::string file = folder.File("gig.kvpj");
  AddPreset("Drums", {"kick"});
  ASSERT_TRUE(Trigger("NewPreset"));
  EndEdit(window->PresetList().findChild<QLineEdit*>(), Qt::Key_Escape);
  // This project has no file yet, so a Yes to the save question leads on to the file dialog, which
  // takes this name.
  chosenFiles = {file};
  int closed = 0;
  QObject::connect(window.get(), &TTransForm::closed, [&closed] { ++closed; });
  boxes.Script = {{kButtonYes}};
  window->ExternalShutdown();
  EXPECT_NE(test::ReadFileText(file).find("kick"), std::string::npos);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(window->CloseConfirmed());
  EXPECT_FALSE(controller->Engine()->Context().ProcessingEnabled());
  EXPECT_FALSE(ports.GetOutput(synth)->GetPort().IsOpen());
  window->ExternalShutdown();
  // Still one closed signal: the repeated request found the window closing and did nothing more.
  EXPECT_EQ(closed, 1);
}

// Saving under two names lists both, most recent first; choosing one loads it.
TEST_F(MainWindow, RecentFilesListTheSavedProjectsAndOpenThem) {
  const std::string first = folder.File("first.kvpj");
  const std::string second = folder.File("second.kvpj");
  AddPreset("Drums", {"kick"});
  chosenFiles = {first};
  ASSERT_TRUE(Trigger("SaveProjectAs"));
  // The rename makes the two files differ, "Drums" in the first and "Keys" in the second, so the
  // preset's name tells later which one was loaded.
  Preset(0).SetName("Keys");
  chosenFiles = {second};
  ASSERT_TRUE(Trigger("SaveProjectAs"));
  EXPECT_EQ(window->Recent().Files(), (std::vector<std::string>{second, first}));

  // The menu is not opened here, so the signal that comes before it is shown is sent by hand to
  // have the recent entries brought up to date.
  emit window->FileMenu().aboutToShow();
  QAction* top = Action("RecentFile0");
  QAction* older = Action("RecentFile1");
  ASSERT_NE(top, nullptr);
  ASSERT_NE(older, nullptr);
  EXPECT_EQ(top->text(), QStringLiteral("second.kvpj"));
  EXPECT_EQ(older->statusTip(), QString::fromStdString(first));

  older->trigger();
  // The file is loaded some time after the trigger, so events run until the project carries its
  // name.
  ASSERT_TRUE(ProcessEventsUntil([&] { return Project().FileName == first; }));
  EXPECT_EQ(PresetNames(), std::vector<std::string>{"Drums"});
  EXPECT_EQ(Selected(window->PresetList()), std::vector<int>{0});
  // Opening a file moves it to the front of the list instead of adding it a second time.
  EXPECT_EQ(window->Recent().Files(), (std::vector<std::string>{first, second}));
  EXPECT_EQ(Title(), QStringLiteral("first.kvpj - ") + QString::fromUtf8(kProgramTitle));
}

TEST_F(MainWindow, TextExportsWriteTheReadableProjectAndPreset) {
  AddPreset("Drums", {"kick"});
  AddPreset("Keys", {"lead"});
  const std::string project = folder.File("project.txt");
  chosenFiles = {project};
  ASSERT_TRUE(Trigger("SaveProjectAsText"));
  const std::string text = test::ReadFileText(project);
  EXPECT_NE(text.find("Preset 0: Drums\r\n"), std::string::npos) << text;
  // Entries are numbered by preset and row, both from 0: 1.0 is the first entry of the second
  // preset.
  EXPECT_NE(text.find("Translator 1.0: lead\r\n"), std::string::npos) << text;

  const std::string preset = folder.File("keys.txt");
  chosenFiles = {preset};
  SelectPresets({1});
  ASSERT_TRUE(Trigger("SavePresetAsText"));
  const std::string keys = test::ReadFileText(preset);
  // A preset exported alone keeps its number in the project, so the text starts with "Preset 1"
  // and not with 0.
  EXPECT_EQ(keys.find("Preset 1: Keys\r\n"), 0u) << keys;
  EXPECT_EQ(keys.find("Drums"), std::string::npos) << keys;
}

// Panic sends notes off on every channel to every open output and stops processing until the
// second Panic.
TEST_F(MainWindow, PanicSilencesTheOutputsAndTheSecondResumes) {
  TMidiManager& ports = controller->Ports();
  ports.OpenPort(ports.FindEntry("Synth", false), false, false);
  // Takes the waiting out of Panic, so the test does not have to sit through it.
  window->PanicPause = std::chrono::milliseconds(0);
  ASSERT_TRUE(Trigger("Panic"));
  const std::vector<std::vector<uint8_t>> sent = midi->TakeSent("Synth");
  // 16 channels with 130 messages each make 2080. The first is a note on with velocity 0 on the
  // lowest channel, which MIDI treats as a note off; the last is controller 0x7B, all notes off,
  // on the highest.
  ASSERT_EQ(sent.size(), 16u * 130u);
  EXPECT_EQ(sent.front(), (std::vector<uint8_t>{0x90, 0, 0}));
  EXPECT_EQ(sent.back(), (std::vector<uint8_t>{0xBF, 0x7B, 0}));
  EXPECT_TRUE(Action("Panic")->isChecked());
  EXPECT_FALSE(controller->Engine()->Running);
  EXPECT_EQ(window->statusBar()->currentMessage(),
            QStringLiteral("Press Stop again to resume operation."));

  ASSERT_TRUE(Trigger("Panic"));
  EXPECT_FALSE(Action("Panic")->isChecked());
  EXPECT_TRUE(controller->Engine()->Running);
  EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Resuming normal operation."));
  // TakeSent has already emptied the record, so anything found now would come from the second
  // Panic, and that one sends nothing.
  EXPECT_TRUE(midi->TakeSent("Synth").empty());
}

// An entry that matched lights up with its preset, and fades; switched off, nothing lights.
TEST_F(MainWindow, MatchingEntriesAndTheirPresetLightUpAndFade) {
  AddPreset("Drums", {"kick", "snare"});
  SelectPresets({0});
  ASSERT_TRUE(window->HighlightOn());
  ASSERT_TRUE(Action("HighlightMatches")->isChecked());
  auto lit = [&](int row) { return window->Translators().Glow(row); };
  // Raises the counter by hand in place of a real MIDI match; the glow is driven by polling this
  // count.
  Preset(0).Get(1)->MatchCount.fetch_add(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return lit(1) > 0; }));
  EXPECT_EQ(lit(0), 0);
  EXPECT_GT(window->Presets().Glow(0), 0);
  EXPECT_TRUE(TranslatorCell(1, 2, Qt::BackgroundRole).isValid());
  EXPECT_TRUE(ProcessEventsUntil([&] { return lit(1) == 0; }));

  ASSERT_TRUE(Trigger("HighlightMatches"));
  EXPECT_FALSE(Action("HighlightMatches")->isChecked());
  Preset(0).Get(0)->MatchCount.fetch_add(1);
  // Three polling periods are enough for a glow to have started, so a zero afterwards means that
  // highlighting is really off.
  QTest::qWait(3 * TMatchGlow::kPollMs);
  EXPECT_EQ(lit(0), 0);
}

// The settings read at start show in the window, and the window's state goes back into them.
TEST_F(MainWindow, SettingsShowInTheWindowAndComeBackFromIt) {
  AddPreset("Drums", {"kick"});
  SelectPresets({0});
  // A reference to the window's own settings, so later assignments and the results of
  // CollectSettings are seen through the same name.
  TMainWindowSettings& settings = window->Settings();
  settings.EventMonitor = false;
  settings.FriendlyDescriptions = true;
  settings.ColumnWidths = {120, 40, 200, 180, 100};
  settings.PresetListWidth = 180;
  settings.DoNotShowLoggerWarning = true;
  window->ApplySettings();
  EXPECT_TRUE(window->Log().DoNotShowWarning);
  EXPECT_FALSE(window->EventMonitor().isVisible());
  EXPECT_FALSE(Action("EventMonitor")->isChecked());
  EXPECT_TRUE(window->Translators().Friendly());
  EXPECT_EQ(window->TranslatorList().horizontalHeader()->sectionSize(2), 200);
  ASSERT_TRUE(Trigger("EventMonitor"));
  EXPECT_TRUE(window->EventMonitor().isVisible());
  EXPECT_TRUE(settings.EventMonitor);

  window->TranslatorList().horizontalHeader()->resizeSection(0, 90);
  // Resets the fields to their defaults, so whatever is found below was put there by
  // CollectSettings and is not left over from above.
  settings = TMainWindowSettings{};
  window->CollectSettings();
  EXPECT_EQ(settings.ColumnWidths[0], 90);
  // This column was not resized by hand, so its 180 made the full trip: from the settings into the
  // header and back.
  EXPECT_EQ(settings.ColumnWidths[3], 180);
  EXPECT_EQ(settings.PresetListWidth, window->PresetList().width());
  EXPECT_FALSE(settings.ShowLoggerForm);
  EXPECT_TRUE(settings.DoNotShowLoggerWarning) << "the log window's check box goes back";
}

// Both lists have a Ctrl+D; each acts in the list that has the focus.
TEST_F(MainWindow, ListKeysActInTheListThatHasTheFocus) {
  AddPreset("Drums", {"kick"});
  SelectPresets({0});
  window->activateWindow();
  // Shortcuts and focus need an active window, which not every desktop grants to a test, so the
  // test is skipped there.
  if (!QTest::qWaitForWindowActive(window.get())) GTEST_SKIP() << "the window cannot be active";
  SelectEntries({0});
  window->TranslatorList().setFocus();
  QTest::keyClick(&window->TranslatorList(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Names(Preset(0)), (std::vector<std::string>{"kick", "kick"}));
  // The key added an entry and no preset: the other list's Ctrl+D stayed out of it.
  EXPECT_EQ(Project().Count(), 1);

  window->PresetList().setFocus();
  QTest::keyClick(&window->PresetList(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(PresetNames(), (std::vector<std::string>{"Drums", "Copy of Drums"}));
  EXPECT_EQ(Preset(0).Count(), 2);
}

// The commands that need a selection are enabled only with one.
TEST_F(MainWindow, CommandsAreEnabledByTheSelection) {
  // The rows selected in both lists and whether the command may then be used.
  struct TCase {
    std::vector<int> Presets;
    std::vector<int> Entries;
    const char* Command;
    bool Enabled;
  };
  const TCase cases[] = {
      {{}, {}, "RenamePreset", false},          {{0}, {}, "RenamePreset", true},
      {{0, 1}, {}, "RenamePreset", false},      {{0, 1}, {}, "DeletePreset", true},
      {{0, 1}, {}, "DuplicatePreset", false},   {{0}, {}, "NewPreset", true},
      {{0}, {}, "CopyTranslators", false},      {{0}, {0, 1}, "CopyTranslators", true},
      {{0}, {0, 1}, "RenameTranslator", false}, {{0}, {1}, "DuplicateTranslator", true},
      {{0}, {}, "MoveTranslatorUp", false},     {{0}, {}, "AddTranslator", true},
  };
  AddPreset("Drums", {"kick", "snare"});
  AddPreset("Keys", {});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command);
    // The presets come first, since the entry list has rows to select only while exactly one
    // preset is selected. An empty list clears the selection left by the previous case.
    SelectPresets(c.Presets);
    SelectEntries(c.Entries);
    // Refreshes the enabled states for the new selection before one is read. Trigger is not used
    // here, because it would also run the command.
    window->UpdateActions();
    EXPECT_EQ(Action(c.Command)->isEnabled(), c.Enabled);
  }
}

}  // namespace
}  // namespace korvane
