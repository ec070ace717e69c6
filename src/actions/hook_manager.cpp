/*
 * Switches the keyboard watch on and off as the project's presets require and carries key
 * transitions to the engine. SetEngine makes the connection: it puts a listener on the engine's
 * project, and a reported change leads to ProjectChanged, which starts or stops the watch. A key
 * then travels from Watch.OnKey through KeyEvent to OnKeyStroke and from there to KeyIn.
 */
#include "actions/hook_manager.h"

#include "actions/key_event.h"
#include "engine/preset_handler.h"
#include "engine/trans_engine.h"
#include "engine/translate_params.h"

namespace korvane {

namespace {

bool NeedsKeystrokes(const TPresetHandler& project) {
  for (int i = 0; i < project.Count(); ++i) {
    const TTransList& preset = *project.Get(i);
    if (!preset.Active.load()) continue;
    for (int j = 0; j < preset.Count(); ++j) {
      const TTransMsg* entry = preset.Get(j);
      if (entry != nullptr && entry->Incoming && entry->Incoming->GetKind() == kKindKeystroke) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

TTransHookManager::TTransHookManager(TMainThreadInvoker& mainThread, TLibraryLoader& loader)
    : Watch(loader, mainThread) {
  Watch.LibraryName = kLibraryName;
  Watch.OnKey = [this](TWatch& watch, uint8_t virtualKey, uint32_t flags) {
    KeyEvent(watch, virtualKey, flags);
  };
}

TTransHookManager::~TTransHookManager() {
  // The listener captures this object, so it has to leave the project first; a project still
  // followed must be alive here.
  FollowProject(nullptr);
}

void TTransHookManager::KeyEvent(TWatch&, uint8_t virtualKey, uint32_t flags) {
  if (OnKeyStroke) OnKeyStroke(*this, KeyStrokeInfoFromMessage(virtualKey, flags));
}

void TTransHookManager::ProjectChanged(TPresetHandler& project) {
  if (NeedsKeystrokes(project)) {
    if (Watch.Watching(KVKEYIN_KEYBOARD) != 0) return;
    Watch.Start(KVKEYIN_KEYBOARD);
    if (Watch.Watching(KVKEYIN_KEYBOARD) >= 1 || Context == nullptr || !Context->IsLogging()) {
      return;
    }
    if (Watch.Loaded()) {
      Context->Log("Cannot activate keystroke input.");
    } else {
      Context->Log("Could not load " + Watch.LibraryName + ": key input is disabled.");
    }
  } else if (Watch.Watching(KVKEYIN_KEYBOARD) > 0) {
    Watch.Stop(KVKEYIN_KEYBOARD);
  }
}

void TTransHookManager::FollowProject(TPresetHandler* project) {
  // listener_ is a number given by the old project, so it is removed there before project_
  // changes.
  if (project_ != nullptr) project_->RemoveChangeListener(listener_);
  project_ = project;
  if (project_ != nullptr) {
    listener_ =
        project_->AddChangeListener([this](TPresetHandler& changed) { ProjectChanged(changed); });
  }
}

void TTransHookManager::SetEngine(TTransEngine* engine) {
  FollowProject(engine != nullptr ? &engine->Project() : nullptr);
  if (engine == nullptr) {
    OnKeyStroke = nullptr;
    Context = nullptr;
    return;
  }
  Context = &engine->Context();
  // The handler keeps a plain pointer: the engine must live until SetEngine is called again.
  OnKeyStroke = [engine](TTransHookManager&, const TKeyStrokeInfo& key) { engine->KeyIn(key); };
}

}  // namespace korvane
