#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/headless_options.h"
#include "app/process_objects.h"

namespace korvane {

class TDesktopServices;
class TKVHighLevel;
class TLoopbackMidiSystem;
class TMainThreadInvoker;
class TMessageBoxes;
class TMidiSystem;
class TOneShotTimer;

// How often the main loop asks the controller to poll the devices (PollDevices).
inline constexpr std::chrono::milliseconds kDevicePollInterval{2000};

// The controller as the program runs it, with windows or without: the process-wide objects,
// the MIDI system the options ask for (with this run's loopback devices), the list of virtual
// ports kept beside the settings, the project of the last run reopened, and the steps of the
// start and of the end in their order. The program adds its main loop, its boxes and what it
// shows of the messages (OnMessage). Main thread.
class TControllerSession {
 public:
  using TTimerFactory = std::function<std::unique_ptr<TOneShotTimer>()>;

  struct TStarted {
    // The command line asked only to close (another instance): nothing else was done.
    bool CloseMode = false;
    // A project was named (command line, or remembered from the last run) ...
    bool ProjectWanted = false;
    // ... and loaded.
    bool Loaded = false;
  };

  // `mainThread` and `boxes` must outlive the session; `rescanTimer` makes the MIDI manager's
  // delayed rescan timer on the program's main loop.
  TControllerSession(const THeadlessOptions& options, TMainThreadInvoker& mainThread,
                     TMessageBoxes& boxes, TTimerFactory rescanTimer);
  ~TControllerSession();
  TControllerSession(const TControllerSession&) = delete;
  TControllerSession& operator=(const TControllerSession&) = delete;

  // The command line, the engine, the settings (the user's when `userSettings`, else only a
  // settings file), the aliases bound, the ports opened, the project loaded and started.
  TStarted Start(bool userSettings);
  // The steps of Start one by one, for a run whose window starts the controller later.
  // The engine and the command line; false in close-mode, when nothing else is to be done.
  bool Begin();
  // The settings, the user's when `userSettings`, else only a settings file.
  void LoadSettings(bool userSettings);
  // This run's loopback devices and the ports the settings want, opened before the project
  // starts so that what it sends when it starts goes out.
  void OpenPorts();
  // Saves the settings where they came from when `saveSettings`, then stops the controller.
  void End(bool saveSettings);

  TKVHighLevel& Controller() { return *controller_; }
  // The loopback back end of this run; none with another one.
  TLoopbackMidiSystem* Loopback() const { return loopback_; }

 private:
  std::unique_ptr<TMidiSystem> CreateMidiSystem();
  std::string VirtualPortListFile() const;
  void CreateController(TMainThreadInvoker& mainThread, TMessageBoxes& boxes,
                        TTimerFactory rescanTimer);
  void OpenLoopbackPorts();

  const THeadlessOptions& options_;
  TProcessObjects objects_;
  std::vector<std::pair<std::string, bool>> backendLines_;
  bool backendTold_ = false;
  std::string lastProject_;
  // Owned by the controller's MIDI manager.
  TLoopbackMidiSystem* loopback_ = nullptr;
  std::unique_ptr<TKVHighLevel> controller_;
  // While the controller runs.
  std::unique_ptr<TDesktopServices> desktop_;
};

}  // namespace korvane
