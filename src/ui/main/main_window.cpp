/*
 * Shows a project as two lists side by side, the presets and the entries of the current preset,
 * and turns menu, toolbar and list actions into changes of it. A command id arrives in RunCommand,
 * which hands it to the editing, file, MIDI or settings objects. A structural edit then follows
 * one path: change the project through editing_, call Rebuild to refill both models, and Select
 * the rows it concerns. While rebuilding_ is above zero, selection signals count as the window's
 * own work and do not reach editing_. Changes reported by the project come back through watch_,
 * and settings_ holds the values exchanged with the controller.
 */
#include "ui/main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <fstream>

#include "app/file_dialogs.h"
#include "app/help_overview.h"
#include "app/kv_high_level.h"
#include "app/message_boxes.h"
#include "app/midi_commands.h"
#include "app/panic.h"
#include "app/program_exit.h"
#include "app/program_identity.h"
#include "app/project_editing.h"
#include "app/project_files.h"
#include "app/settings_store.h"
#include "engine/entry_clipboard.h"
#include "engine/preset_commands.h"
#include "engine/preset_handler.h"
#include "engine/preset_naming.h"
#include "engine/project_text.h"
#include "engine/row_moves.h"
#include "engine/trans_engine.h"
#include "engine/translate_params.h"
#include "engine/translator_commands.h"
#include "platform/shell.h"
#include "ui/main/command_state.h"
#include "ui/main/export_import_help.h"
#include "ui/main/main_actions.h"
#include "ui/main/preset_list_model.h"
#include "ui/main/project_watch.h"
#include "ui/main/qt_file_dialog.h"
#include "ui/main/row_drag_drop.h"
#include "ui/main/translator_list_model.h"
#include "ui/monitor/error_window.h"
#include "ui/monitor/event_monitor_panel.h"
#include "ui/monitor/log_window_host.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/splash_window.h"

namespace korvane {
namespace {

// The width is a starting value that ApplySettings replaces with the stored one. The minimum
// bounds both dragging and the stored value.
constexpr int kPresetListWidth = 145;
constexpr int kPresetListMinimum = 50;

// The length is passed explicitly, so the constant need not end in a zero.
QString MimeType() {
  return QString::fromLatin1(kTranslatorClipboardMimeType.data(),
                             static_cast<qsizetype>(kTranslatorClipboardMimeType.size()));
}

// Tests for the format alone, without reading the bytes, which keeps it cheap enough for each
// update of the actions.
bool ClipboardHasEntries() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data != nullptr && data->hasFormat(MimeType());
}

// Report-view lists: whole rows, several at once, captions edited only by the commands.
void SetUpList(QTableView& view, std::span<const TListColumn> columns) {
  // The view needs its model before this runs, because the column widths below are set on header
  // sections that exist only once a model supplies columns.
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.setShowGrid(false);
  view.setWordWrap(false);
  view.setContextMenuPolicy(Qt::CustomContextMenu);
  view.verticalHeader()->hide();
  view.verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Without this low bound the style's own minimum section height would keep the rows taller than
  // their contents.
  view.verticalHeader()->setMinimumSectionSize(1);
  QHeaderView& header = *view.horizontalHeader();
  header.setHighlightSections(false);
  header.setStretchLastSection(false);
  for (size_t i = 0; i < columns.size(); ++i) {
    const int column = static_cast<int>(i);
    // A width of zero or less marks a column that takes the remaining room: widths of 120, 0 and
    // 60 in a list 400 wide leave about 220 for the middle one.
    if (columns[i].Width > 0) {
      header.resizeSection(column, columns[i].Width);
    } else {
      header.setSectionResizeMode(column, QHeaderView::Stretch);
    }
  }
  // Grey lists with the selection kept visible when the list has no focus.
  QPalette palette = view.palette();
  palette.setColor(QPalette::Base, QColor(TListModel::kListBackground));
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  view.setPalette(palette);
}

// The selection model promises no order for its rows, so they go through SortedRows before the
// callers use the front and back of the list.
std::vector<int> SelectedRows(const QTableView& view) {
  std::vector<int> rows;
  const QModelIndexList selected = view.selectionModel()->selectedRows();
  for (const QModelIndex& index : selected)
    rows.push_back(index.row());
  return SortedRows(std::move(rows));
}

// Turns the ending of a command id into a distance in rows: "MovePresetUp" gives -1 and
// "MovePresetDown" gives 1. Top and Bottom depend on where the selected rows stand. An id with
// none of the first three endings counts as Bottom, so callers pass move commands only.
int MoveOffset(const QString& id, int rowCount, const std::vector<int>& rows) {
  if (id.endsWith(QStringLiteral("Up"))) return -1;
  if (id.endsWith(QStringLiteral("Down"))) return 1;
  if (id.endsWith(QStringLiteral("Top"))) return TopOffset(rows);
  return BottomOffset(rowCount, rows);
}

}  // namespace

// The order of construction matters: editing_ comes first because files_ is built on it, and exit_
// in turn on files_. The dialogs can be supplied by the caller as a complete set; otherwise the Qt
// ones are used with this window as their parent. presetModel_ starts as null since it needs the
// project, which is fetched in the body.
TTransForm::TTransForm(TKVHighLevel& controller, TMainThreadInvoker& mainThread,
                       TMessageBoxes& boxes, TErrorWindow& errors, std::optional<TDialogs> dialogs)
    : PanicPause(kPanicChannelPause),
      controller_(controller),
      boxes_(boxes),
      errors_(errors),
      dialogs_(dialogs ? std::move(*dialogs)
                       : TDialogs{[this](const TFileDialogSpec& dialog,
                                         const TDialogProposal& proposal) {
                                    return RunFileDialog(this, dialog, proposal);
                                  },
                                  [this](const std::string& title, const std::string& prompt,
                                         const std::string& text) {
                                    return RunTextInput(this, title, prompt, text);
                                  },
                                  [this](TSettingsTransfer kind, bool dontShowAgain) {
                                    return TExImHelp::Ask(this, kind, dontShowAgain);
                                  }}),
      presetModel_(nullptr),
      translatorModel_(new TTranslatorListModel(this)),
      presetView_(new QTableView(this)),
      translatorView_(new QTableView(this)),
      eventMonitor_(new TEventMonitorPanel(this)) {
  setObjectName(QStringLiteral("TransForm"));
  TTransEngine& engine = *controller.Engine();
  TPresetHandler& project = engine.Project();
  editing_ = std::make_unique<TProjectEditing>(project);
  editing_->Modified().OnChanged = [this] { UpdateTitle(); };

  // The project dialogs open where the project is, else where the last file was chosen.
  auto lastChosen = std::make_shared<std::string>();
  // Both project dialogs hold a copy of this lambda but share one string, so a file picked for
  // opening also feeds the proposal when saving. A cancelled dialog leaves the string as it was.
  auto choose = [this, lastChosen](const TFileDialogSpec& dialog) {
    const TDialogProposal proposal = ProposeProjectFile(dialog, editing_->Project().FileName,
                                                        *lastChosen, settings_.PresetFolder);
    std::optional<std::string> file = dialogs_.ChooseFile(dialog, proposal);
    if (file) *lastChosen = *file;
    return file;
  };
  TProjectDialogs projectDialogs{[choose] { return choose(kOpenProjectDialog); },
                                 [choose] { return choose(kSaveProjectDialog); }};
  files_ = std::make_unique<TProjectFiles>(controller, *editing_, recent_, boxes,
                                           std::move(projectDialogs));
  files_->OnError = [this](const std::string& text) { errors_.AddError(text); };
  exit_ = std::make_unique<TProgramExit>(controller, *files_, recent_, boxes, settings_);
  panic_ = std::make_unique<TPanic>(&engine, controller.Timers(), controller.Ports());
  log_ = std::make_unique<TLogWindowHost>(controller, boxes, *this);
  log_->OnOpenChanged = [this](bool) { UpdateActions(); };
  transfer_ = std::make_unique<TSettingsTransferCommand>(
      controller, boxes, settings_,
      TSettingsTransferDialogs{dialogs_.ExImHelp, dialogs_.ChooseFile});
  // Until settings say otherwise, the switches stay as the engine has them.
  settings_.SuppressKeysWhenActive = Keys().SuppressKeysWhenActive();
  settings_.SuppressKeyInWhenActive = Keys().SuppressKeyInWhenActive();
  // This only installs the callbacks. ApplySettings uses splitter_ and actions_, which are made
  // further down, so settings must not be loaded before the constructor has finished.
  FollowControllerSettings();

  presetModel_ = new TPresetListModel(project, this);
  presetView_->setObjectName(QStringLiteral("LVPresets"));
  translatorView_->setObjectName(QStringLiteral("TransLV"));
  // Setting the model also creates the view's selection model, which ConnectLists connects to and
  // the destructor disconnects. It therefore has to come before both SetUpList and ConnectLists.
  presetView_->setModel(presetModel_);
  translatorView_->setModel(translatorModel_);
  SetUpList(*presetView_, kPresetColumns);
  SetUpList(*translatorView_, kTranslatorColumns);
  EnableRowDragDrop(*presetView_, *presetModel_);
  EnableRowDragDrop(*translatorView_, *translatorModel_);
  actions_ = new TMainActions(*this, *presetView_, *translatorView_);
  connect(actions_, &TMainActions::triggered, this, [this](const QString& id) { RunCommand(id); });

  BuildLayout();
  BuildMenus();
  ConnectLists();
  // The watch starts once the lists exist, as its handlers refresh them. The first handler records
  // a modification, the second answers changes to the list of presets and the third a change
  // inside one preset.
  watch_ = std::make_unique<TProjectWatch>(
      project, mainThread, *this,
      TProjectWatch::THandlers{[this] {
                                 editing_->Modified().Mark();
                                 UpdateTitle();
                               },
                               [this] { PresetListChanged(); },
                               [this](int position) { PresetChanged(position); }});
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateActions(); });
  // Matches are found by polling rather than by a signal, so the lists are updated at a fixed
  // interval on the window's own thread.
  connect(&glowTimer_, &QTimer::timeout, this, [this] { ShowMatches(); });
  glowTimer_.start(TMatchGlow::kPollMs);
  Rebuild();
  // Since rebuilding_ is back at zero here, selecting row 0 runs PresetSelectionChanged, which
  // makes that preset the current one in editing_ and fills the entry list.
  if (project.Count() > 0) Select(*presetView_, {0});
  UpdateTitle();
  UpdateActions();
  resize(900, 520);
}

TTransForm::~TTransForm() {
  // Nothing may reach a half-destroyed window: not the project's notifications, nor an
  // in-place edit that QWidget's destructor ends by taking the focus away.
  StopFollowingProject();
  // With null for signal and slot, this removes every connection from the sender to this window,
  // including those made with lambdas.
  for (QObject* sender : std::initializer_list<QObject*>{
           presetModel_, translatorModel_, actions_, presetView_->selectionModel(),
           translatorView_->selectionModel(), QApplication::clipboard()})
    disconnect(sender, nullptr, this, nullptr);
  log_->Close();
  // The installed callbacks capture this window and must not outlive it. The assignment replaces
  // whatever is there, so a callback chained on top of these has to be taken off before the window
  // goes.
  controller_.OnLoadSettings = std::move(previousReader_);
  controller_.OnSaveSettings = std::move(previousWriter_);
}

// Puts the window into the controller's load and save callbacks without losing what was there: the
// earlier callbacks are kept as members, called from the new ones and put back by the destructor.
void TTransForm::FollowControllerSettings() {
  previousReader_ = controller_.OnLoadSettings;
  previousWriter_ = controller_.OnSaveSettings;
  controller_.OnLoadSettings = [this](const TSettingsStore& reader) {
    if (previousReader_) previousReader_(reader);
    settings_.Read(reader);
    ApplySettings();
  };
  // The earlier writer's keys after the window's: they may say better (the project open).
  controller_.OnSaveSettings = [this](TSettingsStore& writer) {
    // Column widths, list width and similar values live in the widgets until now, so they are
    // gathered just before writing.
    CollectSettings();
    settings_.Write(writer);
    if (previousWriter_) previousWriter_(writer);
  };
}

// After this neither a project notification nor a timer tick reaches the window. Calling it again
// does no harm: resetting an empty pointer and stopping a stopped timer have no effect, so the
// destructor can call it in any case.
void TTransForm::StopFollowingProject() {
  watch_.reset();
  glowTimer_.stop();
}

void TTransForm::BuildLayout() {
  auto* toolbar = new QToolBar(this);
  toolbar->setObjectName(QStringLiteral("ToolBar"));
  toolbar->setMovable(false);
  toolbar->setIconSize(QSize(28, 28));
  toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  actions_->AddTo(*toolbar, kLeftToolbar);
  // Panic stands at the right end.
  auto* gap = new QWidget(toolbar);
  // The expanding empty widget takes up the free width and so pushes what is added after it to the
  // right edge.
  gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolbar->addWidget(gap);
  actions_->AddTo(*toolbar, kRightToolbar);
  addToolBar(Qt::TopToolBarArea, toolbar);

  auto* splitter = splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("Splitter"));
  splitter->addWidget(presetView_);
  splitter->addWidget(translatorView_);
  splitter->setChildrenCollapsible(false);
  presetView_->setMinimumWidth(kPresetListMinimum);
  splitter->setStretchFactor(0, 0);
  // With stretch factors 0 and 1, widening the window gives the extra room to the entry list while
  // the preset list keeps its width.
  splitter->setStretchFactor(1, 1);
  // The 1000 is not an exact width. The splitter fits the given sizes to the room it has.
  splitter->setSizes({kPresetListWidth, 1000});

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(splitter, 1);
  layout->addWidget(eventMonitor_);
  setCentralWidget(central);
  statusBar()->setObjectName(QStringLiteral("PStatusBar"));
}

void TTransForm::BuildMenus() {
  fileMenu_ = menuBar()->addMenu(tr("&File"));
  actions_->AddTo(*fileMenu_, TCommandPlace::File);
  // The recent files are filled in anew at each opening, so the menu shows the list as it stands
  // at that moment.
  connect(fileMenu_, &QMenu::aboutToShow, this, [this] {
    UpdateActions();
    FillRecentFiles();
  });
  presetMenu_ = menuBar()->addMenu(tr("&Preset"));
  actions_->AddTo(*presetMenu_, TCommandPlace::Preset);
  QMenu* presetMove = presetMenu_->addMenu(tr("&Move"));
  actions_->AddTo(*presetMove, TCommandPlace::PresetMove);
  translatorMenu_ = menuBar()->addMenu(tr("&Translator"));
  actions_->AddTo(*translatorMenu_, TCommandPlace::Translator);
  // The Move submenu stands after Deactivate, before the clipboard commands.
  QMenu* entryMove = new QMenu(tr("&Move"), translatorMenu_);
  actions_->AddTo(*entryMove, TCommandPlace::TranslatorMove);
  // Both insertions go directly before Cut. The menu goes in first and the separator second, so
  // the separator ends up between Move and Cut.
  translatorMenu_->insertMenu(actions_->Action("CutTranslators"), entryMove);
  translatorMenu_->insertSeparator(actions_->Action("CutTranslators"));
  QMenu* midi = menuBar()->addMenu(tr("&MIDI"));
  midi->setObjectName(QStringLiteral("MidiMenu"));
  actions_->AddTo(*midi, TCommandPlace::Midi);
  QMenu* view = menuBar()->addMenu(tr("&View"));
  actions_->AddTo(*view, TCommandPlace::View);
  QMenu* options = menuBar()->addMenu(tr("O&ptions"));
  options->setObjectName(QStringLiteral("OptionsMenu"));
  actions_->AddTo(*options, TCommandPlace::Options);
  // These two menus also serve as the context menus of the lists, and aboutToShow fires for that
  // use as well, so the commands match the selection in both cases.
  for (QMenu* menu : {presetMenu_, translatorMenu_})
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
  FillRecentFiles();

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->setObjectName(QStringLiteral("HelpMenu"));
  actions_->AddTo(*help, TCommandPlace::Help);
}

// Needs the models to be set, since the selection models belong to the views from then on. Edits
// made inside a list, such as ticking, renaming and dragging, arrive here as signals and do not
// pass through RunCommand.
void TTransForm::ConnectLists() {
  connect(presetView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { PresetSelectionChanged(); });
  connect(translatorView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateActions(); });
  // A new model of the translator list keeps the same selection model: nothing to redo.
  connect(presetModel_, &TListModel::checkChanged, this,
          [this](int position, bool checked) { SetPresetActive(position, checked); });
  connect(presetModel_, &TListModel::renamed, this,
          [this](int position, const QString& name) { RenamePreset(position, name); });
  connect(translatorModel_, &TListModel::checkChanged, this,
          [this](int row, bool checked) { SetTranslatorsActive({row}, checked); });
  connect(translatorModel_, &TListModel::renamed, this,
          [this](int row, const QString& name) { RenameTranslator(row, name); });
  connect(presetModel_, &TListModel::dropped, this,
          [this](int source, int drop) { DropRows(*presetView_, source, drop); });
  connect(translatorModel_, &TListModel::dropped, this,
          [this](int source, int drop) { DropRows(*translatorView_, source, drop); });
  // A scrolling view reports this position relative to its viewport, not to its frame or header,
  // so the viewport has to do the mapping; the view itself would place the menu too high.
  connect(presetView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    presetMenu_->exec(presetView_->viewport()->mapToGlobal(at));
  });
  connect(translatorView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    translatorMenu_->exec(translatorView_->viewport()->mapToGlobal(at));
  });
}

// Takes a fresh snapshot of what the actions depend on, keeping no copy that could go stale. The
// two key switches are read from the engine rather than from settings_, and the confirm switch is
// the negation of DontAskForClose.
TUiState TTransForm::State() const {
  TUiState state;
  const TPresetHandler& project = editing_->Project();
  const std::vector<int> presets = SelectedPresets();
  state.PresetCount = project.Count();
  state.SelectedPresets = static_cast<int>(presets.size());
  state.Presets = PresetCommandsEnabled(project, presets);
  state.Translators =
      TranslatorCommandsEnabled(static_cast<int>(SelectedEntries().size()), ClipboardHasEntries());
  state.PanicActive = panic_->Active();
  state.LogWindowOpen = log_->Form() != nullptr;
  state.EventMonitor = settings_.EventMonitor;
  state.HighlightMatches = settings_.HighlightMatches;
  state.SuppressKeysWhenActive = Keys().SuppressKeysWhenActive();
  state.SuppressKeyInWhenActive = Keys().SuppressKeyInWhenActive();
  state.ConfirmProgramExit = !settings_.DontAskForClose;
  return state;
}

void TTransForm::UpdateActions() {
  actions_->UpdateActions(State());
}

void TTransForm::SetPresetActive(int position, bool active) {
  if (TTransList* preset = editing_->Project().Get(position)) preset->SetActive(active);
}

TKeySwitches& TTransForm::Keys() const {
  return controller_.Engine()->Context().Keys;
}

void TTransForm::UpdateTitle() {
  setWindowTitle(ShownText(editing_->Title()));
}

void TTransForm::PresetListChanged() {
  Rebuild();
  UpdateActions();
}

// A negative position means the change is not tied to one preset, so both lists are refreshed.
// Otherwise one row is enough: with preset 2 current, a change at 5 redraws row 5 and leaves the
// entry list alone.
void TTransForm::PresetChanged(int position) {
  if (position < 0) {
    presetModel_->Refresh();
  } else {
    presetModel_->RefreshRow(position);
  }
  // The preset the project has now at the current position; the one shown may be gone.
  if (position < 0 || position == editing_->CurrentPreset())
    translatorModel_->SetPreset(editing_->Current());
}

// Refreshing the models can disturb the selection, and without the guard that would be taken for a
// choice by the user and change the current preset. rebuilding_ is a counter so that nested guards
// do not release each other early. Callers that need a certain selection afterwards set it with
// Select.
void TTransForm::Rebuild() {
  ++rebuilding_;
  presetModel_->Refresh();
  translatorModel_->SetPreset(editing_->Current());
  --rebuilding_;
}

// editing_ must learn the selection first, because Current is read from it right after to fill the
// entry list. During a rebuild only the actions are brought up to date.
void TTransForm::PresetSelectionChanged() {
  if (rebuilding_ == 0) {
    editing_->SelectPresets(SelectedPresets());
    ++rebuilding_;
    translatorModel_->SetPreset(editing_->Current());
    --rebuilding_;
  }
  UpdateActions();
}

std::vector<int> TTransForm::SelectedPresets() const {
  return SelectedRows(*presetView_);
}

std::vector<int> TTransForm::SelectedEntries() const {
  return SelectedRows(*translatorView_);
}

// Selects the given rows and makes one of them current: focus if it is not negative, else the
// first row. Rows outside the model are skipped, so a caller can pass on a -1 meaning "nothing to
// select", which clears both the selection and the current row.
void TTransForm::Select(QTableView& view, const std::vector<int>& rows, int focus) {
  QItemSelectionModel& selection = *view.selectionModel();
  const QAbstractItemModel& model = *view.model();
  QItemSelection wanted;
  for (int row : rows) {
    if (row >= 0 && row < model.rowCount())
      wanted.select(model.index(row, 0), model.index(row, model.columnCount() - 1));
  }
  // The ranges are collected first and applied in one step, so PresetSelectionChanged sees the
  // final selection and not a series of partial ones.
  selection.select(wanted, QItemSelectionModel::ClearAndSelect);
  if (wanted.isEmpty()) {
    selection.setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    return;
  }
  const int current = focus >= 0 ? focus : rows.front();
  // NoUpdate moves the current row without touching the selection just made; a selecting flag
  // could reduce several rows to one.
  selection.setCurrentIndex(model.index(current, 0), QItemSelectionModel::NoUpdate);
  // Scrolling to the last row and then to the current one shows as much of the block as fits while
  // making sure the current row is in view. For rows 3, 4 and 20 the view goes to 20 and then back
  // to 3 if needed.
  view.scrollTo(model.index(rows.back(), 0));
  view.scrollTo(model.index(current, 0));
}

// Opens the in-place editor on the first column. The edit triggers that SetUpList turns off
// concern the user's clicks and keys; a direct call to edit still works. The row is checked
// because delayed callers may come after the list has shrunk.
void TTransForm::EditCaption(QTableView& view, int row) {
  if (row < 0 || row >= view.model()->rowCount()) return;
  view.setFocus();
  view.edit(view.model()->index(row, 0));
}

// Carries settings_ out to the widgets, the log host and the engine. CollectSettings is the way
// back, so a value the user can change in a widget needs a line in both.
void TTransForm::ApplySettings() {
  eventMonitor_->setVisible(settings_.EventMonitor);
  emit eventMonitorChanged(settings_.EventMonitor);
  translatorModel_->SetFriendly(settings_.FriendlyDescriptions);
  log_->DoNotShowWarning = settings_.DoNotShowLoggerWarning;
  ShowHighlight();
  Keys().SetSuppressKeysWhenActive(settings_.SuppressKeysWhenActive);
  Keys().SetSuppressKeyInWhenActive(settings_.SuppressKeyInWhenActive);
  QHeaderView& header = *translatorView_->horizontalHeader();
  // The last column takes what is left.
  for (int i = 0; i + 1 < header.count(); ++i)
    header.resizeSection(i, std::max(settings_.ColumnWidths[i], header.minimumSectionSize()));
  // Both sizes are kept positive: in a window 900 wide, a stored width of 30 gives 50 and 870, and
  // a stored width of 1200 gives 1200 and 1. The splitter then fits the pair to its real width.
  splitter_->setSizes({std::max(settings_.PresetListWidth, kPresetListMinimum),
                       std::max(width() - settings_.PresetListWidth, 1)});
  UpdateActions();
}

// Reads back what is changed outside settings_. The switches for the event monitor, the highlight
// and the exit question are missing here because their commands write to settings_ directly.
void TTransForm::CollectSettings() {
  const QHeaderView& header = *translatorView_->horizontalHeader();
  for (int i = 0; i < header.count() && i < static_cast<int>(settings_.ColumnWidths.size()); ++i)
    settings_.ColumnWidths[i] = header.sectionSize(i);
  settings_.PresetListWidth = presetView_->width();
  settings_.ShowLoggerForm = log_->Form() != nullptr;
  settings_.DoNotShowLoggerWarning = log_->DoNotShowWarning;
  settings_.SuppressKeysWhenActive = Keys().SuppressKeysWhenActive();
  settings_.SuppressKeyInWhenActive = Keys().SuppressKeyInWhenActive();
}

// Returns true when the id is known, even if the command found nothing to do or the user cancelled
// it, and false for an unknown id or once the window is closing. The actions are updated after
// each known command, so the single branches need not do it.
bool TTransForm::RunCommand(const QString& id) {
  if (closing_) return false;
  if (id == u"NewProject") {
    ProjectCommand([this] { return files_->NewProject(); });
  } else if (id == u"OpenProject") {
    ProjectCommand([this] { return files_->Open(); });
  } else if (id == u"OpenMerge") {
    ProjectCommand([this] { return files_->Merge(); });
  } else if (id == u"SaveProject") {
    ProjectCommand([this] { return files_->Save(); });
  } else if (id == u"SaveProjectAs") {
    ProjectCommand([this] { return files_->SaveAs(); });
  } else if (id == u"CloseProject") {
    ProjectCommand([this] { return files_->Close(); });
  } else if (id == u"SaveProjectAsText") {
    const TPresetHandler& project = editing_->Project();
    SaveAsText(ProjectTextFileName(project), ProjectAsText(project));
  } else if (id == u"SavePresetAsText") {
    const std::vector<int> rows = SelectedPresets();
    // Needs exactly one selected preset, checked here as well because an id can arrive while the
    // selection does not suit it.
    if (rows.size() == 1)
      SaveAsText(PresetTextFileName(editing_->Project(), rows.front()),
                 PresetAsText(editing_->Project(), rows.front()));
  } else if (id == u"Exit") {
    close();
  } else if (id == u"NewPreset") {
    NewPreset();
  } else if (id == u"RenamePreset") {
    const std::vector<int> rows = SelectedPresets();
    if (rows.size() == 1) EditCaption(*presetView_, rows.front());
  } else if (id == u"DeletePreset" || id == u"DeletePresetNow") {
    // The two ids differ only in the question: the one ending in "Now" deletes without asking. The
    // same holds for the entries below.
    DeletePresets(id == u"DeletePreset");
  } else if (id == u"DuplicatePreset") {
    DuplicatePreset();
  } else if (id.startsWith(u"MovePreset")) {
    MovePresets(MoveOffset(id, editing_->Project().Count(), SelectedPresets()));
  } else if (id == u"SelectAllPresets") {
    presetView_->selectAll();
  } else if (id == u"AddTranslator") {
    AddTranslator();
  } else if (id == u"RenameTranslator") {
    const std::vector<int> rows = SelectedEntries();
    if (rows.size() == 1) EditCaption(*translatorView_, rows.front());
  } else if (id == u"DuplicateTranslator") {
    DuplicateTranslator();
  } else if (id == u"ActivateTranslators" || id == u"DeactivateTranslators") {
    SetTranslatorsActive(SelectedEntries(), id == u"ActivateTranslators");
  } else if (id.startsWith(u"MoveTranslator")) {
    MoveTranslators(MoveOffset(id, translatorModel_->rowCount(), SelectedEntries()));
  } else if (id == u"CutTranslators" || id == u"CopyTranslators") {
    CopyTranslators(id == u"CutTranslators");
  } else if (id == u"PasteTranslators") {
    PasteTranslators();
  } else if (id == u"DeleteTranslators" || id == u"DeleteTranslatorsNow") {
    DeleteTranslators(id == u"DeleteTranslators");
  } else if (id == u"SelectAllTranslators") {
    translatorView_->selectAll();
  } else if (id == u"LogWindow") {
    log_->Open();
  } else if (id == u"EventMonitor") {
    ToggleEventMonitor();
  } else if (id == u"HighlightMatches") {
    ToggleHighlight();
  } else if (id == u"OpenUsedDevices") {
    OpenUsedDevices(controller_, boxes_);
  } else if (id == u"RescanMidiDevices") {
    RescanMidiDevices(controller_);
  } else if (id == u"SuppressKeysWhenActive") {
    // The setting is read back from the engine after the switch, so settings_ holds the state the
    // engine really has.
    Keys().SetSuppressKeysWhenActive(!Keys().SuppressKeysWhenActive());
    settings_.SuppressKeysWhenActive = Keys().SuppressKeysWhenActive();
  } else if (id == u"SuppressKeyInWhenActive") {
    Keys().SetSuppressKeyInWhenActive(!Keys().SuppressKeyInWhenActive());
    settings_.SuppressKeyInWhenActive = Keys().SuppressKeyInWhenActive();
  } else if (id == u"ConfirmProgramExit") {
    settings_.DontAskForClose = !settings_.DontAskForClose;
  } else if (id == u"ExportSettings") {
    transfer_->Run(TSettingsTransfer::Export);
  } else if (id == u"ImportSettings") {
    transfer_->Run(TSettingsTransfer::Import);
  } else if (id == u"Panic") {
    Panic();
  } else if (id == u"HelpOverview") {
    ShowHelp();
  } else if (id == u"About") {
    ShowAbout();
  } else {
    return false;
  }
  UpdateActions();
  return true;
}

// The model must hold the new row before it can be selected, and the row must be there before its
// editor opens, hence the order Rebuild, Select, EditCaption. On failure the lists are still
// rebuilt before the error shows.
void TTransForm::NewPreset() {
  presetView_->setFocus();
  const int position = editing_->NewPreset();
  Rebuild();
  if (position < 0) {
    ErrorBox(boxes_, kNewPresetError);
    return;
  }
  Select(*presetView_, {position});
  EditCaption(*presetView_, position);
}

void TTransForm::RenamePreset(int position, const QString& name) {
  const TPresetRenameResult result = editing_->RenamePreset(position, name.toStdString());
  if (result.Error.empty()) return;
  // The box comes while the list is still finishing its own edit, so reopening the editor here
  // directly would collide with that. The delayed call is tied to the window and is dropped if the
  // window is destroyed first.
  ErrorBox(boxes_, result.Error);
  // The name is still to be given: the editor opens again once this edit has ended.
  QTimer::singleShot(0, this, [this, position] { EditCaption(*presetView_, position); });
}

// One message function serves two cases: with rows selected the text is the question to confirm,
// with none it is an error shown in a delayed box. The position returned by the deletion is the
// row to select next.
void TTransForm::DeletePresets(bool ask) {
  const std::vector<int> rows = SelectedPresets();
  if (ask) {
    const std::string message = DeletePresetsMessage(editing_->Project(), rows);
    if (rows.empty()) {
      boxes_.DelayedMessageBox(message, TBoxType::Error, kButtonOk, kDeletePresetsErrorDelayMs);
      return;
    }
    if (!ConfirmBox(boxes_, message)) return;
  }
  const int select = editing_->DeletePresets(rows);
  Rebuild();
  Select(*presetView_, {select});
}

void TTransForm::DuplicatePreset() {
  int position = editing_->DuplicatePreset();
  if (position < 0) {
    // No current preset, or one without a name: the copy is named by the user.
    const TTransList* current = editing_->Current();
    std::string name = current != nullptr ? current->Name : std::string();
    // Asks until the name is accepted or the user cancels. A refused name is offered again as the
    // starting text, so it can be corrected instead of typed anew.
    while (true) {
      const std::optional<std::string> entered =
          dialogs_.AskText(kSavePresetAsTitle, kSavePresetAsPrompt, name);
      if (!entered) return;
      name = *entered;
      const std::string error = PresetNameError(editing_->Project(), name, -1);
      if (error.empty()) break;
      ErrorBox(boxes_, error);
    }
    position = editing_->SavePresetAs(name);
    if (position < 0) {
      Rebuild();
      ErrorBox(boxes_, kSavePresetAsError);
      return;
    }
  }
  Rebuild();
  Select(*presetView_, {position});
}

// The returned positions are where the rows stand after the move, so the same presets stay
// selected and the command can be repeated.
void TTransForm::MovePresets(int offset) {
  const std::vector<int> rows = SelectedPresets();
  if (rows.empty()) return;
  const std::vector<int> moved = editing_->MovePresets(rows, offset);
  Rebuild();
  Select(*presetView_, moved);
}

// The row in focus, or -1 if there is none, tells editing_ where the new entry belongs. It is read
// at the start because Rebuild may reset the current row.
void TTransForm::AddTranslator() {
  const QModelIndex focused = translatorView_->currentIndex();
  translatorView_->clearSelection();
  const int presetsBefore = editing_->Project().Count();
  const int row = editing_->AddTranslator(focused.isValid() ? focused.row() : -1);
  Rebuild();
  // A project without presets got its "(unnamed)" one.
  if (presetsBefore == 0 && editing_->Current() != nullptr) {
    // editing_ already has the new preset as its current one. The guard lets its row be selected
    // for display without sending the same choice back.
    ++rebuilding_;
    Select(*presetView_, {editing_->CurrentPreset()});
    --rebuilding_;
  }
  if (row < 0) return;
  Select(*translatorView_, {row});
  EditCaption(*translatorView_, row);
}

void TTransForm::RenameTranslator(int row, const QString& name) {
  const TRenameResult result = editing_->RenameTranslator(row, name.toStdString());
  // Refreshing before the box opens makes the list show the name the entry really has, also when
  // the new one was refused. Unlike for presets, the editor is not opened again.
  translatorModel_->Refresh();
  if (!result.Error.empty()) ErrorBox(boxes_, result.Error);
}

void TTransForm::DuplicateTranslator() {
  const std::vector<int> rows = SelectedEntries();
  if (rows.size() != 1) return;
  const int copy = editing_->DuplicateTranslator(rows.front());
  Rebuild();
  Select(*translatorView_, {copy});
}

// Serves both a tick on a single row and the menu commands on the whole selection. No rows come or
// go, so refreshing the entry list is enough.
void TTransForm::SetTranslatorsActive(const std::vector<int>& rows, bool active) {
  editing_->SetTranslatorsActive(rows, active);
  translatorModel_->Refresh();
}

void TTransForm::MoveTranslators(int offset) {
  const std::vector<int> rows = SelectedEntries();
  if (rows.empty()) return;
  const std::vector<int> moved = editing_->MoveTranslators(rows, offset);
  Rebuild();
  Select(*translatorView_, moved);
}

// A drop is converted to an offset so that dragging uses the same code as the Move commands. The
// actions are updated here because a drop does not come through RunCommand.
void TTransForm::DropRows(const QTableView& view, int sourceRow, int dropRow) {
  const std::vector<int> rows = SelectedRows(view);
  const int offset = DragOffset(view.model()->rowCount(), rows, sourceRow, dropRow);
  if (&view == presetView_) {
    MovePresets(offset);
  } else {
    MoveTranslators(offset);
  }
  UpdateActions();
}

void TTransForm::DeleteTranslators(bool ask) {
  const std::vector<int> rows = SelectedEntries();
  // The preset is needed for the text of the question, so the case without a current preset has to
  // leave before that.
  const TTransList* preset = editing_->Current();
  if (rows.empty() || preset == nullptr) return;
  if (ask && !ConfirmBox(boxes_, DeleteTranslatorsQuestion(*preset, rows))) return;
  const int select = editing_->DeleteTranslators(rows);
  Rebuild();
  Select(*translatorView_, {select});
}

void TTransForm::CopyTranslators(bool cut) {
  const std::vector<int> rows = SelectedEntries();
  if (rows.empty() || editing_->Current() == nullptr) return;
  TEntryClipboard copied;
  int select = -1;
  if (cut) {
    // Cutting fills the clipboard content and removes the entries in one call, since they could no
    // longer be read afterwards.
    select = editing_->CutTranslators(rows, copied);
  } else {
    copied = editing_->CopyTranslators(rows);
  }
  // Both forms in one go: the readable text for any program, the entries for this one.
  auto data = std::make_unique<QMimeData>();
  data->setText(ShownText(copied.ReadableText));
  data->setData(MimeType(), QByteArray::fromStdString(copied.MachineText));
  // The clipboard takes ownership of the data, hence the release. Its change signal runs
  // UpdateActions, which lets Paste become available.
  QApplication::clipboard()->setMimeData(data.release());
  if (!cut) return;
  Rebuild();
  Select(*translatorView_, {select});
}

void TTransForm::PasteTranslators() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasFormat(MimeType())) return;
  // The bytes are held in a local variable because the view passed to PasteTranslators points into
  // them and must stay valid during the call.
  const QByteArray bytes = data->data(MimeType());
  const int presetsBefore = editing_->Project().Count();
  std::vector<std::string> errors;
  const std::vector<int> rows = editing_->PasteTranslators(
      std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), errors);
  Rebuild();
  if (presetsBefore == 0 && editing_->Current() != nullptr) {
    ++rebuilding_;
    Select(*presetView_, {editing_->CurrentPreset()});
    --rebuilding_;
  }
  if (!rows.empty()) {
    Select(*translatorView_, rows, rows.front());
    // Select ends with the first pasted row in view. This extra step brings the end of the pasted
    // block into view too, while the first row stays current.
    translatorView_->scrollTo(translatorModel_->index(rows.back(), 0));
  }
  // The errors come last, so the entries that could be pasted are already visible behind the
  // boxes.
  for (const std::string& error : errors)
    ErrorBox(boxes_, error);
}

// Frames each file command: errors are marked before it so that ShowIfNew reacts to new ones only.
// The result is not used, as the same follow-up suits a finished and a cancelled command. The
// earlier preset is only compared by address and never read, because the command may have deleted
// it.
void TTransForm::ProjectCommand(const std::function<bool()>& command) {
  errors_.Mark();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TTransList* before = editing_->Current();
  command();
  QApplication::restoreOverrideCursor();
  FollowProject(editing_->Current() != before);
  errors_.ShowIfNew();
}

// For a project that was replaced outside ProjectCommand: there is no earlier preset to compare
// with, so the current one is selected in any case.
void TTransForm::ShowProject() {
  FollowProject(true);
}

void TTransForm::FollowProject(bool presetChanged) {
  Rebuild();
  // After a load nothing is selected yet: the first preset is.
  if (SelectedPresets().empty() || presetChanged) {
    const int current = editing_->CurrentPreset();
    // Without a current preset the first row is tried. In an empty project row 0 does not exist,
    // and Select then clears the selection.
    Select(*presetView_, {current >= 0 ? current : 0});
  }
  UpdateTitle();
  FillRecentFiles();
}

void TTransForm::SaveAsText(const std::string& name, const std::string& text) {
  const std::optional<std::string> file = dialogs_.ChooseFile(
      kTextExportDialog, TDialogProposal{TextExportFolder(editing_->Project()), name});
  if (!file) return;
  // Binary mode keeps the line ends exactly as they are in the text; text mode would change them
  // on some platforms.
  std::ofstream out(*file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing writes out what is still buffered, so a full disk may show only here. The stream keeps
  // its failure state, which lets the one check below cover opening, writing and closing.
  out.close();
  if (!out) Error("Error writing the file " + *file);
}

void TTransForm::Panic() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  UpdateActions();
  panic_->Toggle(
      [this](const std::string& text) {
        statusBar()->showMessage(ShownText(text));
        // The work runs inside this call and the event loop does not turn meanwhile, so the
        // message has to be painted at once to be seen.
        statusBar()->repaint();
      },
      PanicPause);
  QApplication::restoreOverrideCursor();
}

void TTransForm::ShowAbout() {
  auto* about = new TSplashWindow(this);
  // The window deletes itself when closed, so no pointer to it is kept; the parent covers the case
  // that the main window goes first.
  about->setAttribute(Qt::WA_DeleteOnClose);
  about->ShowUntilClicked();
}

void TTransForm::ShowHelp() {
  TShell* shell = GetShell();
  if (shell == nullptr) return;
  ShowHelpOverview(*shell, boxes_, ProgramFolder());
}

// The signal is sent along with the change of visibility, as in ApplySettings, so listeners learn
// of it whether it came from the command or from loaded settings.
void TTransForm::ToggleEventMonitor() {
  settings_.EventMonitor = !settings_.EventMonitor;
  eventMonitor_->setVisible(settings_.EventMonitor);
  emit eventMonitorChanged(settings_.EventMonitor);
}

void TTransForm::ToggleHighlight() {
  settings_.HighlightMatches = !settings_.HighlightMatches;
  ShowHighlight();
}

// Switching on needs only the timer, as the next tick fills in the glow. Switching off clears the
// stored matches and runs ShowMatches once more, because without a timer nothing else would take
// the glow off the rows.
void TTransForm::ShowHighlight() {
  if (settings_.HighlightMatches) {
    glowTimer_.start(TMatchGlow::kPollMs);
    return;
  }
  glowTimer_.stop();
  glow_.Clear();
  ShowMatches();
}

// Polls for matches only while highlighting is on; with it off, the call merely copies the cleared
// state to the rows.
void TTransForm::ShowMatches() {
  const TPresetHandler& project = editing_->Project();
  if (settings_.HighlightMatches) glow_.Poll(project);
  for (int i = 0; i < presetModel_->rowCount(); ++i)
    presetModel_->SetGlow(i, glow_.PresetGlow(project.Get(i)));
  // The model's preset may already be gone from the project, so its address is compared with the
  // current one before anything is read through it.
  const TTransList* preset = translatorModel_->Preset();
  // The rows show the current preset once rendered; until then they stay as they are.
  if (preset == nullptr || preset != editing_->Current()) return;
  for (int i = 0; i < translatorModel_->rowCount(); ++i)
    translatorModel_->SetGlow(i, glow_.EntryGlow(preset->Get(i)));
}

void TTransForm::OpenRecent(const std::string& file) {
  ProjectCommand([this, &file] { return files_->OpenRecent(file); });
}

// Replaces the recent entries at the end of the File menu. The separator is kept in the same list
// as the files, so it goes with them and an empty list leaves no stray line. Deleting an action
// also removes it from its menu.
void TTransForm::FillRecentFiles() {
  for (QAction* action : recentActions_)
    delete action;
  recentActions_.clear();
  const std::vector<std::string>& files = recent_.Files();
  if (files.empty()) return;
  recentActions_.push_back(fileMenu_->addSeparator());
  for (size_t i = 0; i < files.size(); ++i) {
    const QString path = ShownText(files[i]);
    // The menu shows the bare file name to stay narrow; the full path in the tips tells apart
    // files of the same name in different folders.
    QAction* action = fileMenu_->addAction(QFileInfo(path).fileName());
    action->setObjectName(QStringLiteral("RecentFile%1").arg(i));
    action->setStatusTip(path);
    action->setToolTip(path);
    // The path is copied into the handler, since the load that follows can change the recent list
    // and deletes this action.
    const std::string file = files[i];
    connect(action, &QAction::triggered, this, [this, file] {
      // The menu is rebuilt by the load: leave the action's own signal first.
      QTimer::singleShot(0, this, [this, file] { OpenRecent(file); });
    });
    recentActions_.push_back(action);
  }
}

void TTransForm::Error(const std::string& text) {
  errors_.AddError(text);
}

// Setting closing_ first makes closeEvent skip the question and accept the close.
void TTransForm::CloseWithoutAsking() {
  closing_ = true;
  close();
}

// Does nothing once a close is under way, so the shutdown work is not started twice. exit_ gets
// its turn before the window closes, while the project and the settings are still in place.
void TTransForm::ExternalShutdown() {
  if (closing_) return;
  exit_->ExternalShutdown();
  CloseWithoutAsking();
}

bool TTransForm::CloseConfirmed() const {
  return exit_->Confirmed();
}

void TTransForm::KeepSettingsUnwritten() {
  exit_->WriteSettings = false;
}

// Closing by the window frame, the Exit command and CloseWithoutAsking all end here. A refused
// close leaves the window fully usable. After an accepted one closing_ stays true, so RunCommand
// takes no more commands and a second close asks nothing.
void TTransForm::closeEvent(QCloseEvent* event) {
  if (!closing_ && !exit_->RequestClose()) {
    event->ignore();
    return;
  }
  closing_ = true;
  QMainWindow::closeEvent(event);
  emit closed();
}

}  // namespace korvane
