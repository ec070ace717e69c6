/*
 * Forwards the project's three notifications to the handlers, directly on the GUI thread and as a
 * posted call from any other. The constructor takes over the project's callbacks and the
 * destructor empties them, so the project must outlive the watch, and a second watch on the same
 * project would replace the first.
 */
#include "ui/main/project_watch.h"

#include <QCoreApplication>
#include <QThread>
#include <utility>

#include "base/main_thread.h"
#include "engine/preset_handler.h"

namespace korvane {

TProjectWatch::TProjectWatch(TPresetHandler& project, TMainThreadInvoker& mainThread,
                             QObject& receiver, THandlers handlers)
    : project_(project),
      mainThread_(mainThread),
      receiver_(&receiver),
      handlers_(std::move(handlers)) {
  project_.OnProjectChanged = [this](TPresetHandler&) { Deliver(handlers_.ProjectChanged); };
  project_.OnPresetListChanged = [this](TPresetHandler&) { Deliver(handlers_.PresetListChanged); };
  project_.OnPresetChanged = [this](TPresetHandler& project, TTransList* preset) {
    // The position now, on the thread that knows it: the preset may be gone when the call
    // arrives.
    const int position = preset != nullptr ? project.IndexOf(preset) : -1;
    Deliver([changed = handlers_.PresetChanged, position] { changed(position); });
  };
}

TProjectWatch::~TProjectWatch() {
  project_.OnProjectChanged = nullptr;
  project_.OnPresetListChanged = nullptr;
  project_.OnPresetChanged = nullptr;
}

void TProjectWatch::Deliver(std::function<void()> call) {
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
    call();
    return;
  }
  // The posted call holds its own copies of the handler and the guarded pointer and nothing of the
  // watch, so it can still run after the watch is destroyed.
  mainThread_.Post([receiver = receiver_, call = std::move(call)] {
    if (receiver) call();
  });
}

}  // namespace korvane
