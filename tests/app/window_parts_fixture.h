#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window_settings.h"
#include "app/project_editing.h"
#include "app/project_files.h"
#include "app/recent_files.h"
#include "engine/trans_engine.h"

#include "controller_fixture.h"
#include "scripted_boxes.h"

namespace korvane::test {

// The main window's non-window parts over the fixture's controller: the project's editing,
// its project commands (whose dialogs answer with `openChoice` and `saveChoice`, and whose
// errors are listed), the settings and recent files, and boxes that answer from a script.
class WindowPartsTest : public ControllerTest {
 protected:
  // With `start`, the controller is started (project loaded, ports open); else it has only
  // its engine.
  void MakeParts(bool start) {
    TKVHighLevel& kv = Make();
    if (start) {
      kv.Start();
    } else {
      kv.CreateEngine();
    }
    editing = std::make_unique<TProjectEditing>(kv.Engine()->Project());
    files = std::make_unique<TProjectFiles>(kv, *editing, recent, scripted,
                                            TProjectDialogs{[this] { return openChoice; },
                                                            [this] {
                                                              ++saveDialogs;
                                                              return saveChoice;
                                                            }});
    files->OnError = [this](const std::string& text) { errors.push_back(text); };
  }
  void TearDown() override {
    files.reset();
    editing.reset();
    ControllerTest::TearDown();
  }

  TPresetHandler& Project() const { return controller->Engine()->Project(); }

  TMainWindowSettings settings;
  TRecentFiles recent{kMainWindowRecentFilesMax};
  TScriptedBoxes scripted;
  std::optional<std::string> openChoice;
  std::optional<std::string> saveChoice;
  int saveDialogs = 0;
  std::vector<std::string> errors;
  std::unique_ptr<TProjectEditing> editing;
  std::unique_ptr<TProjectFiles> files;
};

}  // namespace korvane::test
