/*
 * Decides whether the program may end and saves its settings on the way out. RequestClose asks
 * about quitting, then about unsaved work, and only then writes; confirmed_ remembers the consent,
 * so later calls ask nothing. ExternalShutdown takes the same path but stops processing whatever
 * the answer.
 */
#include "app/program_exit.h"

#include <exception>
#include <memory>

#include "app/kv_high_level.h"
#include "app/main_window_settings.h"
#include "app/message_boxes.h"
#include "app/message_severity.h"
#include "app/program_identity.h"
#include "app/project_files.h"
#include "app/recent_files.h"
#include "app/settings_store.h"
#include "engine/timer_manager.h"
#include "engine/trans_engine.h"
#include "midi/midi_manager.h"

namespace korvane {

std::string QuitQuestion() {
  return std::string("Do you really want to quit ") + kProgramTitle + "?";
}

bool TProgramExit::RequestClose() {
  if (confirmed_) return true;
  if (!settings_.DontAskForClose) {
    bool dontAsk = false;
    const TBoxButton answer = boxes_.CheckBoxMessageBox(QuitQuestion(), TBoxType::Confirmation,
                                                        kButtonYes | kButtonNo | kButtonCancel,
                                                        dontAsk, kDoNotAskInFuture);
    // Stored before the answer is judged, so the check box counts even with No or Cancel.
    settings_.DontAskForClose = dontAsk;
    if (answer != kButtonYes) return false;
  }
  if (!files_.AskToSave()) return false;
  // Set before writing, so that a failed save neither takes the consent back nor brings the
  // questions up again.
  confirmed_ = true;
  if (!WriteSettings) return true;
  try {
    std::unique_ptr<TSettingsStore> store = OpenRegistryStore(WriteKeyPath(), true);
    recent_.Save(*store);
    store->Flush();
  } catch (const std::exception& error) {
    // A failure here is only reported; the controller's settings are still saved and the program
    // may close.
    controller_.Message(error.what(), kError);
  }
  controller_.SaveSettingsWhereLoaded();
  return true;
}

void TProgramExit::ExternalShutdown() {
  RequestClose();
  // Processing and timers stop before the ports close, so that they do not go on sending to closed
  // ports.
  if (TTransEngine* engine = controller_.Engine()) engine->Context().SetProcessingEnabled(false);
  if (TTransTimerManager* timers = controller_.Timers()) timers->Pause();
  controller_.Ports().CloseAllPorts();
}

}  // namespace korvane
