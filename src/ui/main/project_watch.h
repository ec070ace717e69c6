#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

namespace korvane {

class TMainThreadInvoker;
class TPresetHandler;

// The project's change notifications for the main window, delivered on the GUI thread: a
// notification raised there is delivered at once, one raised on another thread (a preset
// switched by MIDI) is posted with the preset's position, and dropped when `receiver` is gone
// by the time it arrives. Installed for the watch's lifetime.
class TProjectWatch {
 public:
  struct THandlers {
    std::function<void()> ProjectChanged;
    std::function<void()> PresetListChanged;
    // -1: every preset's row (no single preset, or one no longer in the project).
    std::function<void(int position)> PresetChanged;
  };

  TProjectWatch(TPresetHandler& project, TMainThreadInvoker& mainThread, QObject& receiver,
                THandlers handlers);
  ~TProjectWatch();
  TProjectWatch(const TProjectWatch&) = delete;
  TProjectWatch& operator=(const TProjectWatch&) = delete;

 private:
  void Deliver(std::function<void()> call);

  TPresetHandler& project_;
  TMainThreadInvoker& mainThread_;
  QPointer<QObject> receiver_;
  THandlers handlers_;
};

}  // namespace korvane
