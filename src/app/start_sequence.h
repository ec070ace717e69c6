#pragma once

#include <functional>
#include <string>
#include <vector>

#include "midi/midi_alias.h"

namespace korvane {

class TKVHighLevel;
class TMessageBoxes;
class TProjectEditing;
class TProjectFiles;
class TRecentFiles;
class TSectionStore;
struct TMainWindowSettings;

inline constexpr const char* kUnassignedAliasesText =
    "This project uses MIDI port aliases that are not yet assigned.\r\nPlease assign these "
    "aliases now.";
inline constexpr const char* kDoNotShowAgain = "Do not show this message again";

// The main window's start after its window exists, without the window: the deferred start and
// the second start message (each runs once), and the answer to unassigned aliases. Main thread.
class TStartSequence {
 public:
  struct TWindow {
    // Opens the settings dialog at its MIDI ports page.
    std::function<void()> ShowMidiPorts;
    // The project's presets were replaced: the lists are rebuilt.
    std::function<void()> ProjectLoaded;
  };

  TStartSequence(TKVHighLevel& controller, TProjectEditing& editing, TProjectFiles& files,
                 TRecentFiles& recent, TMessageBoxes& boxes, TMainWindowSettings& settings,
                 TWindow window);
  ~TStartSequence();
  TStartSequence(const TStartSequence&) = delete;
  TStartSequence& operator=(const TStartSequence&) = delete;

  bool Started() const { return started_; }
  bool SecondStartDone() const { return secondDone_; }
  // The folder of the sample presets and, at first, of the project dialogs; known after the
  // second start.
  const std::string& PresetFolder() const { return presetFolder_; }

  // Before the controller starts: the ports the run opens beyond those the project uses.
  std::function<void()> OpenPorts;

  // Aliases for the present ports (again whenever the port list changes), the controller
  // started (project loaded, ports opened), the project unmodified.
  void DeferredStart();
  // Once, whoever posts it (the start message, the splash window): the deferred start when it
  // has not run, the recent files read from `recentStore`, the project of the last run when
  // none was loaded, the report of the ports that failed to open, the project marked modified
  // by alias changes from now on, and the sample presets installed from `presetSources` into
  // the preset folder (kept in `documentsFolder` unless the settings name one).
  void SecondStart(const TSectionStore& recentStore, const std::string& documentsFolder,
                   const std::vector<std::string>& presetSources);

  // The controller's news of aliases without a port: unless the user chose not to see it, the
  // message with its check box; then the MIDI ports page, and the offer to open the used ports.
  void UnassignedAliases(const TMidiAliasList& aliases);

 private:
  TKVHighLevel& controller_;
  TProjectEditing& editing_;
  TProjectFiles& files_;
  TRecentFiles& recent_;
  TMessageBoxes& boxes_;
  TMainWindowSettings& settings_;
  TWindow window_;
  bool started_ = false;
  bool secondDone_ = false;
  std::string presetFolder_;
  int portListener_ = -1;
  int aliasListener_ = -1;
};

}  // namespace korvane
