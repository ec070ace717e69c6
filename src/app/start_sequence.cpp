/*
 * Runs the program's start in two guarded steps and handles project aliases that have no port.
 * SecondStart calls DeferredStart itself, so the controller is running and its project is in place
 * before the recent files, the last project and the sample presets are dealt with, whichever step
 * is called first. Two change listeners registered on the way call back into this object and stay
 * until the destructor removes them.
 */
#include "app/start_sequence.h"

#include <utility>

#include "app/absent_ports.h"
#include "app/kv_high_level.h"
#include "app/main_window_settings.h"
#include "app/message_boxes.h"
#include "app/message_severity.h"
#include "app/program_identity.h"
#include "app/project_editing.h"
#include "app/project_files.h"
#include "app/recent_files.h"
#include "app/sample_presets.h"
#include "engine/preset_handler.h"
#include "midi/midi_manager.h"

namespace korvane {

TStartSequence::TStartSequence(TKVHighLevel& controller, TProjectEditing& editing,
                               TProjectFiles& files, TRecentFiles& recent, TMessageBoxes& boxes,
                               TMainWindowSettings& settings, TWindow window)
    : controller_(controller),
      editing_(editing),
      files_(files),
      recent_(recent),
      boxes_(boxes),
      settings_(settings),
      window_(std::move(window)) {}

// An id of -1 means the step that registers the listener never ran. Both callbacks capture `this`,
// so they must be gone before the object is.
TStartSequence::~TStartSequence() {
  if (portListener_ >= 0) controller_.Ports().RemoveChangeListener(portListener_);
  if (aliasListener_ >= 0) TMidiAliasManager::Instance().RemoveChangeListener(aliasListener_);
}

void TStartSequence::DeferredStart() {
  if (started_) return;
  // Set before the work, so a call that arrives while the start is running returns at once.
  started_ = true;
  controller_.RegisterPortAliases();
  portListener_ = controller_.Ports().AddChangeListener(
      [this](TMidiManager&) { controller_.RegisterPortAliases(); });
  if (OpenPorts) OpenPorts();
  controller_.Start();
  editing_.ForgetCurrentPreset();
  if (window_.ProjectLoaded) window_.ProjectLoaded();
  // Last, so that whatever the steps above marked as modified does not count as the user's change.
  editing_.Modified().Clear();
}

void TStartSequence::SecondStart(const TSectionStore& recentStore,
                                 const std::string& documentsFolder,
                                 const std::vector<std::string>& presetSources) {
  if (secondDone_) return;
  secondDone_ = true;
  DeferredStart();
  recent_.Load(recentStore);
  if (!settings_.CurrentProject.empty() && editing_.Project().Count() == 0) {
    // The exchange empties the setting before Load runs, because arguments are evaluated first.
    files_.Load(std::exchange(settings_.CurrentProject, {}), true, false);
    if (window_.ProjectLoaded) window_.ProjectLoaded();
  }
  if (const std::string report = FailedPortsReport(controller_.Ports()); !report.empty())
    boxes_.DelayedMessageBox(report, TBoxType::Information, kButtonOk, kFailedPortsDelayMs);
  // Registered after the project is loaded, so alias changes made during the start do not mark it
  // through this listener.
  aliasListener_ = TMidiAliasManager::Instance().AddChangeListener(
      [this](TMidiAliasManager&) { editing_.Modified().Mark(); });

  presetFolder_ = korvane::PresetFolder(settings_.PresetFolder, documentsFolder);
  const TPresetInstall install = InstallSamplePresets(
      presetFolder_, presetSources, settings_.BuildVersionOfInstalledPresets, BuildNumber());
  if (install.Outcome == TPresetInstall::kInstalled) {
    boxes_.DelayedMessageBox(PresetsInstalledText(install.Folder), TBoxType::Information, kButtonOk,
                             500);
  } else if (!install.Error.empty()) {
    // An outcome that is neither an installation nor an error text passes silently.
    controller_.Message(install.Error, kError);
  }
}

void TStartSequence::UnassignedAliases(const TMidiAliasList& aliases) {
  if (aliases.Empty()) return;
  // The setting silences only the message; the ports page and the opening of the ports follow
  // either way.
  if (!settings_.DoNotShowAliasAssignment) {
    boxes_.CheckBoxMessageBox(kUnassignedAliasesText, TBoxType::Information, kButtonOk,
                              settings_.DoNotShowAliasAssignment, kDoNotShowAgain);
  }
  if (window_.ShowMidiPorts) window_.ShowMidiPorts();
  controller_.OpenUsedPorts(true);
}

}  // namespace korvane
