#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "actions/watch.h"
#include "engine/key_stroke_info.h"

namespace korvane {

class TGlobalTranslateParams;
class TLibraryLoader;
class TMainThreadInvoker;
class TPresetHandler;
class TTransEngine;

// The keystroke input: watches the keyboard through the watch library while an active
// preset of the project has a keystroke trigger, and passes every key transition on. Main
// thread only.
class TTransHookManager {
 public:
  // Main thread.
  using TKeyStrokeHandler = std::function<void(TTransHookManager& manager, const TKeyStrokeInfo&)>;

  static constexpr const char* kLibraryName = "libkvkeyin.so";

  TTransHookManager(TMainThreadInvoker& mainThread, TLibraryLoader& loader);
  ~TTransHookManager();
  TTransHookManager(const TTransHookManager&) = delete;
  TTransHookManager& operator=(const TTransHookManager&) = delete;

  void KeyEvent(TWatch& watch, uint8_t virtualKey, uint32_t flags);
  // Switches watching on exactly while an active preset holds a keystroke trigger.
  void ProjectChanged(TPresetHandler& project);
  // Listens to the changes of this project (none: to no project's).
  void FollowProject(TPresetHandler* project);
  // Key transitions go to the engine's KeyIn, log lines to its context, and it follows the
  // engine's project; none disconnects.
  void SetEngine(TTransEngine* engine);

  // For the log lines; may be none.
  TGlobalTranslateParams* Context = nullptr;
  TWatch Watch;
  TKeyStrokeHandler OnKeyStroke;

 private:
  TPresetHandler* project_ = nullptr;
  int listener_ = -1;
};

}  // namespace korvane
