/*
 * Defines the main window's commands as one constant table, with functions that derive each
 * command's enabled and checked state from a TUiState. TMainActions builds one QAction per entry
 * and later calls the entry's functions whenever the state is updated. The id ties the pieces
 * together: the toolbar arrays refer to commands by it, FindCommand looks it up, and the triggered
 * signal carries it. A new command therefore needs an entry here, and its id in a toolbar array if
 * it is to have a button.
 */
#pragma once

#include <array>
#include <string_view>

#include "ui/main/command_state.h"

namespace korvane {

// Where a command is offered; the toolbars take the commands with icons.
enum class TCommandPlace {
  // TMainActions::AddTo picks a menu's commands by comparing this value, so a command goes to the
  // menu of one place only. A toolbar button is independent of it: SaveProject has the place File
  // and a button as well.
  File,
  Preset,
  // Separate from Preset, so filling a menu with Preset leaves the four move commands out and they
  // can be added to a menu of their own.
  PresetMove,
  Translator,
  // The same split as PresetMove, for the translator list.
  TranslatorMove,
  View,
  Midi,
  Options,
  Help,
  // A toolbar button only.
  ToolbarOnly,
  // A key of a list, in no menu.
  ListKey,
};

// The focus a command's key acts in.
enum class TCommandScope { Window, PresetList, TranslatorList };

// One command of the main window: its id is the action's objectName.
struct TCommand {
  // Has to be unique, because FindCommand and TMainActions::Action stop at the first match. A
  // changed id must also be changed in the toolbar arrays, where an unknown id turns into a gap
  // without any error.
  std::string_view Id;
  // Shown as the caption; an "&" marks the letter that follows as the menu's access key, as in
  // "E&xit".
  std::string_view Text;
  // In QKeySequence's portable form; empty: none.
  std::string_view Key;
  // The icon's resource name below ":/icons/"; empty: none.
  std::string_view Icon;
  // Used for both the tool tip and the status tip. When it is empty, Qt falls back to the caption
  // for the tool tip.
  std::string_view Hint;
  // One place per command; the order within a place is the order of the table.
  TCommandPlace Place;
  // Chooses the widget that owns the action and how far its key reaches. F2, Ctrl+D and Del each
  // occur once per list, which works only because those entries have list scopes; with Window
  // scope on both, Qt would find the key ambiguous.
  TCommandScope Scope;
  // Must be set for every entry, since UpdateActions calls it without a null check, unlike
  // Checked.
  bool (*Enabled)(const TUiState& state);
  // A check item whose mark follows `Checked`; none for a plain command.
  bool (*Checked)(const TUiState& state) = nullptr;
  // A separator stands before it in its menu.
  bool SeparatorBefore = false;
};

namespace commands {

// For commands that do not depend on the state; the parameter is there so that it fits the type of
// Enabled.
inline bool Always(const TUiState&) {
  return true;
}
// Counts the presets in the project, selected or not. OpenMerge uses it, as a merge adds to what
// is already there.
inline bool HasPresets(const TUiState& s) {
  return s.PresetCount > 0;
}
// Also enables SavePresetAsText, which thus follows the same rule as renaming.
inline bool RenamePreset(const TUiState& s) {
  return s.Presets.Rename;
}
// Shared by DeletePreset and DeletePresetNow, so Del and Shift+Del are available under the same
// condition.
inline bool DeletePresets(const TUiState& s) {
  return s.Presets.Delete;
}
inline bool DuplicatePreset(const TUiState& s) {
  return s.Presets.Duplicate;
}
// Enables the four preset moves, which need at least one selected preset and accept several.
inline bool SomePresets(const TUiState& s) {
  return s.SelectedPresets > 0;
}
// Delete, Cut, Copy, Activate, Deactivate and Move.
inline bool SomeEntries(const TUiState& s) {
  // The Delete flag stands for the whole group, so a different rule for one of these commands
  // needs a function of its own.
  return s.Translators.Delete;
}
// Rename and Duplicate.
inline bool OneEntry(const TUiState& s) {
  // The Rename flag decides for duplicating as well; the translators' state is not asked
  // separately for that.
  return s.Translators.Rename;
}
// PasteTranslators has Window scope, so Ctrl+V is not tied to the translator list's focus as
// Ctrl+X and Ctrl+C are.
inline bool Paste(const TUiState& s) {
  return s.Translators.Paste;
}
// Gives only the check mark of Panic. The command itself stays enabled through Always, so it can
// be chosen again while a panic is active.
inline bool Panicking(const TUiState& s) {
  return s.PanicActive;
}
// The mark follows whether the window is open, not the last click on the command, so it is also
// right after the window was closed another way and the actions were updated.
inline bool LogOpen(const TUiState& s) {
  return s.LogWindowOpen;
}
// This and the functions below it supply check marks for commands that are enabled at all times;
// they only read the state, and switching the setting is left to the receiver of the triggered
// signal.
inline bool MonitorOn(const TUiState& s) {
  return s.EventMonitor;
}
inline bool HighlightOn(const TUiState& s) {
  return s.HighlightMatches;
}
inline bool SuppressKeys(const TUiState& s) {
  return s.SuppressKeysWhenActive;
}
inline bool SuppressKeyIn(const TUiState& s) {
  return s.SuppressKeyInWhenActive;
}
// The entry that uses this also sets SeparatorBefore, which comes after Checked in TCommand. Plain
// commands that want a separator therefore have to write nullptr for Checked first.
inline bool ConfirmExit(const TUiState& s) {
  return s.ConfirmProgramExit;
}

}  // namespace commands

using enum TCommandPlace;
using enum TCommandScope;

// Menus show the commands of a place in this order.
inline constexpr std::array kMainCommands = std::to_array<TCommand>({
    {"NewProject", "New", "", "new_project", "Start a new empty project", ToolbarOnly, Window,
     commands::Always},
    {"OpenProject", "&Open...", "Ctrl+O", "open_project", "Open a project file from disk", File,
     Window, commands::Always},
    {"OpenMerge", "Open Merge...", "", "", "Add a project file to the current project", File,
     Window, commands::HasPresets},
    {"SaveProject", "&Save", "Ctrl+S", "save_project", "Save the current project to disk", File,
     Window, commands::Always},
    {"SaveProjectAs", "Save &As...", "F12", "", "Save the current project under a new filename",
     File, Window, commands::Always},
    {"CloseProject", "&Close", "Ctrl+F4", "", "Close the current project", File, Window,
     commands::Always},
    {"SaveProjectAsText", "Save Project As Text...", "", "", "", File, Window, commands::Always,
     nullptr, true},
    {"Exit", "E&xit", "", "", "Exit Velk's Korvane.", File, Window, commands::Always, nullptr,
     true},

    {"NewPreset", "New", "", "add_preset", "Create a new Translator Preset", Preset, Window,
     commands::Always},
    {"RenamePreset", "Rename", "F2", "rename", "Give this Translator Preset a new name", Preset,
     PresetList, commands::RenamePreset},
    {"DeletePreset", "Delete", "Del", "delete", "Delete this Translator Preset", Preset, PresetList,
     commands::DeletePresets},
    {"DuplicatePreset", "Duplicate", "Ctrl+D", "duplicate",
     "Create a new Preset with the same Translators of the current Preset", Preset, PresetList,
     commands::DuplicatePreset},
    {"MovePresetUp", "&Up", "Ctrl+Up", "", "", PresetMove, PresetList, commands::SomePresets},
    {"MovePresetDown", "&Down", "Ctrl+Down", "", "", PresetMove, PresetList, commands::SomePresets},
    {"MovePresetTop", "&Top", "Ctrl+Shift+Up", "", "", PresetMove, PresetList,
     commands::SomePresets},
    {"MovePresetBottom", "&Bottom", "Ctrl+Shift+Down", "", "", PresetMove, PresetList,
     commands::SomePresets},
    {"SavePresetAsText", "Save As Text File...", "", "",
     "Export the translators in the current preset in a textual representation", Preset, Window,
     commands::RenamePreset, nullptr, true},
    {"DeletePresetNow", "Delete without asking", "Shift+Del", "", "", ListKey, PresetList,
     commands::DeletePresets},
    {"SelectAllPresets", "Select All", "Ctrl+A", "", "", ListKey, PresetList, commands::Always},

    {"AddTranslator", "Add", "", "add_entry", "Add a new translator", Translator, Window,
     commands::Always},
    {"RenameTranslator", "Rename", "F2", "rename", "Rename this translator", Translator,
     TranslatorList, commands::OneEntry},
    {"DuplicateTranslator", "Duplicate", "Ctrl+D", "duplicate", "Duplicate this translator",
     Translator, TranslatorList, commands::OneEntry},
    {"ActivateTranslators", "Activate", "", "", "", Translator, Window, commands::SomeEntries,
     nullptr, true},
    {"DeactivateTranslators", "Deactivate", "", "", "", Translator, Window, commands::SomeEntries},
    {"MoveTranslatorUp", "&Up", "Ctrl+Up", "", "", TranslatorMove, TranslatorList,
     commands::SomeEntries},
    {"MoveTranslatorDown", "&Down", "Ctrl+Down", "", "", TranslatorMove, TranslatorList,
     commands::SomeEntries},
    {"MoveTranslatorTop", "&Top", "Ctrl+Shift+Up", "", "", TranslatorMove, TranslatorList,
     commands::SomeEntries},
    {"MoveTranslatorBottom", "&Bottom", "Ctrl+Shift+Down", "", "", TranslatorMove, TranslatorList,
     commands::SomeEntries},
    {"CutTranslators", "Cut", "Ctrl+X", "cut",
     "Copy the selected translator(s) to the clipboard and delete it/them", Translator,
     TranslatorList, commands::SomeEntries, nullptr, true},
    {"CopyTranslators", "Copy", "Ctrl+C", "copy",
     "Copy the selected translator(s) to the clipboard", Translator, TranslatorList,
     commands::SomeEntries},
    {"PasteTranslators", "Paste", "Ctrl+V", "paste", "Insert a Translator from the clipboard",
     Translator, Window, commands::Paste},
    {"DeleteTranslators", "Delete", "Del", "delete", "Delete the selected translator(s)",
     Translator, TranslatorList, commands::SomeEntries},
    {"DeleteTranslatorsNow", "Delete without asking", "Shift+Del", "", "", ListKey, TranslatorList,
     commands::SomeEntries},
    {"SelectAllTranslators", "Select All", "Ctrl+A", "", "", ListKey, TranslatorList,
     commands::Always},

    {"LogWindow", "Log Window", "", "log", "", View, Window, commands::Always, commands::LogOpen},
    {"EventMonitor", "Event Monitor", "", "", "", View, Window, commands::Always,
     commands::MonitorOn},
    {"HighlightMatches", "Highlight Matching Translators", "", "",
     "Light up each translator and preset as it matches an incoming event", View, Window,
     commands::Always, commands::HighlightOn},

    {"OpenUsedDevices", "Open Used Devices", "", "",
     "Open all MIDI devices that are explicitly used (as aliases) in the current project, and "
     "close all other MIDI devices.",
     Midi, Window, commands::Always},
    {"RescanMidiDevices", "Rescan MIDI devices", "", "", "", Midi, Window, commands::Always,
     nullptr, true},

    {"SuppressKeysWhenActive", "Suppress outgoing keystroke when active", "", "",
     "Do not emulate keystrokes when Korvane is currently active", Options, Window,
     commands::Always, commands::SuppressKeys},
    {"SuppressKeyInWhenActive", "Ignore keystroke as Incoming Action when active", "", "",
     "Do not translate keystrokes when Korvane is currently active", Options, Window,
     commands::Always, commands::SuppressKeyIn},
    {"ConfirmProgramExit", "Confirm Program Exit", "", "",
     "If checked, closing the program will require a confirmation.", Options, Window,
     commands::Always, commands::ConfirmExit, true},
    {"ExportSettings", "Export Settings...", "", "", "", Options, Window, commands::Always, nullptr,
     true},
    {"ImportSettings", "Import Settings...", "", "", "", Options, Window, commands::Always},

    {"HelpOverview", "Help Overview", "F1", "help", "Show the help manual", Help, Window,
     commands::Always},
    {"About", "&About", "", "", "Show the lovely about screen.", Help, Window, commands::Always},

    {"Panic", "Panic!", "Shift+Esc", "panic", "Reset the MIDI Out device (Shift+Esc)", ToolbarOnly,
     Window, commands::Always, commands::Panicking},
});

// The toolbars' buttons in order; an empty id is a gap.
inline constexpr std::array<std::string_view, 14> kLeftToolbar = {
    "NewProject",       "OpenProject",      "SaveProject",     "NewPreset",
    "DuplicatePreset",  "RenamePreset",     "DeletePreset",    "",
    "AddTranslator",    "RenameTranslator", "CopyTranslators", "CutTranslators",
    "PasteTranslators", "DeleteTranslators"};
// Panic has the place ToolbarOnly, so AddTo puts it in no menu unless asked for that place;
// HelpOverview stands in the Help menu as well.
inline constexpr std::array<std::string_view, 2> kRightToolbar = {"Panic", "HelpOverview"};

// The command of that id; none when there is no such command.
const TCommand* FindCommand(std::string_view id);

}  // namespace korvane
