#include "app/headless_app.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "actions/hook_manager.h"
#include "app/desktop_services.h"
#include "app/headless_message_boxes.h"
#include "app/kv_high_level.h"
#include "app/midi_backend_setting.h"
#include "app/path_helpers.h"
#include "app/polled_timers.h"
#include "app/process_objects.h"
#include "app/program_arguments.h"
#include "app/replay_events.h"
#include "app/settings_store.h"
#include "app/terminal_text.h"
#include "base/errors.h"
#include "base/main_thread.h"
#include "base/text_helpers.h"
#include "engine/timer_manager.h"
#include "engine/trans_engine.h"
#include "midi/midi_manager.h"
#include "platform/library_loader.h"
#include "platform/loopback/loopback_midi_system.h"
#include "platform/midi_backend/virtual_bus_backend.h"
#include "platform/mm_timer.h"

namespace korvane {
namespace {

using TClock = std::chrono::steady_clock;

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The longest wait of an idle turn: how soon a stop signal is noticed and loopback output
// printed. Calls handed to the main thread wake it at once.
constexpr auto kIdleTurn = std::chrono::milliseconds(20);
constexpr auto kDevicePollInterval = std::chrono::seconds(2);
// The project that was open at the end of the last run; reopened when none is given.
constexpr const char* kCurrentProjectKey = "CurrentProject";

class THeadlessRun {
 public:
  THeadlessRun(const THeadlessOptions& options, std::ostream& out, std::ostream& err)
      : options_(options),
        out_(out),
        err_(err),
        boxes_(err),
        objects_(mainLoop_, CreateSystemMMTimer(), CreateSystemLibraryLoader()) {}

  int Run() {
    std::vector<TReplayEvent> events;
    if (Replaying() && !ReadEvents(events)) return kExitUsage;
    CreateController();
    TKVHighLevel& controller = *controller_;
    if (IsCloseMode()) {
      controller.ProcessCommandLine();
      return kExitOk;
    }
    controller.CreateEngine();
    controller.ProcessCommandLine();
    if (IsCloseMode()) return kExitOk;
    for (const auto& [line, notice] : backendLines_)
      controller.Message(line, notice ? kNotice : kDetail);
    backendLines_.clear();
    backendTold_ = true;
    TDesktopServices desktop(
        [&controller](const std::string& line) { controller.Message(line, kDetail); });

    // A replay runs the same with any user's settings: it reads only a settings file.
    controller.LoadSettings(!Replaying(), true);
    if (controller.ProjectFile().empty() && controller.CommandLine()->PendingProjectFile.empty())
      controller.SetProjectFile(lastProject_);
    const bool projectWanted =
        !controller.ProjectFile().empty() || !controller.CommandLine()->PendingProjectFile.empty();
    controller.RegisterPortAliases();
    // Ports open before the project starts, so that what it sends when it starts goes out:
    // this run's loopback devices and the ports the settings want now, the project's own ports
    // as it loads (OpenUsedPortsOnLoad).
    OpenLoopbackPorts();
    controller.Ports().Rescan(false, false);
    const bool loaded = controller.LoadProject(false, false);
    controller.Start();
    // A project that cannot be loaded has been reported; ports, MIDI Thru and virtual ports
    // run on without it, so that an unattended start is not left doing nothing. A replay
    // still fails, since it did not replay into the project it was given.
    const int status = projectWanted && !loaded && Replaying() ? kExitFailure : kExitOk;
    if (Replaying()) {
      Replay(events);
    } else {
      RunUntilStopped();
      if (options_.SaveSettings) controller_->SaveSettingsWhereLoaded();
    }
    controller.Shutdown();
    mainLoop_.ServePending();
    PrintSent();
    return status;
  }

 private:
  bool Replaying() const { return !options_.ReplayFile.empty(); }

  void Print(const std::string& text, int severity) {
    const TKVHighLevel& controller = *controller_;
    const bool shown = severity == kError || severity == kNotice ||
                       (severity == kInformation && controller.DebugMode()) ||
                       controller.VerboseMode();
    if (shown) err_ << TerminalText(text) << '\n' << std::flush;
  }

  bool ReadEvents(std::vector<TReplayEvent>& events) {
    std::ifstream in(options_.ReplayFile);
    if (!in) {
      err_ << "Cannot read the events file " << options_.ReplayFile << '\n';
      return false;
    }
    try {
      events = ReadReplayEvents(in);
    } catch (const EReadError& error) {
      err_ << options_.ReplayFile << ": " << error.what() << '\n';
      return false;
    }
    return true;
  }

  std::unique_ptr<TMidiSystem> CreateMidiSystem() {
    TMidiBackendChoice choice = options_.Backend;
    if (choice == TMidiBackendChoice::Auto) {
      choice = SavedMidiBackend();
      if (choice != TMidiBackendChoice::Auto) {
        backendLines_.emplace_back("MIDI: back end \"" +
                                       std::string(MidiBackendChoiceName(choice)) +
                                       "\" as the settings ask.",
                                   false);
      }
    }
    // Lines of the start wait until the controller can tell them; later ones (a JACK server
    // that goes and comes back) are told at once.
    std::unique_ptr<TMidiSystem> system =
        korvane::CreateMidiSystem(choice, [this](const std::string& line, bool notice) {
          if (backendTold_) {
            controller_->Message(line, notice ? kNotice : kDetail);
          } else {
            backendLines_.emplace_back(line, notice);
          }
        });
    if (system->BackendName() == "loopback")
      loopback_ = static_cast<TLoopbackMidiSystem*>(system.get());
    // The devices named for this run; a back end that fell back to the loopback has none.
    if (options_.Backend == TMidiBackendChoice::Loopback) {
      for (const std::string& name : options_.LoopbackIns)
        loopback_->AddDevice(TMidiDirection::Input, name);
      for (const std::string& name : options_.LoopbackOuts)
        loopback_->AddDevice(TMidiDirection::Output, name);
    }
    return system;
  }

  // Beside the settings key, so that added virtual ports come back at the next start. The
  // loopback's ports live only inside the program: nothing to keep.
  std::string VirtualPortListFile() const {
    if (loopback_ != nullptr) return "";
    try {
      std::filesystem::path file = RegistryFileName(WriteKeyPath());
      ForceDirectories(file.parent_path().string());
      return file.replace_extension(".vports").string();
    } catch (const ESettingsError&) {
      return "";  // no configuration folder: the ports are not kept
    }
  }

  void CreateController() {
    TKVHighLevelSetup setup;
    setup.MainThread = &mainLoop_;
    setup.Boxes = &boxes_;
    setup.MidiSystem = [this] { return CreateMidiSystem(); };
    setup.RescanTimer = [this] { return timers_.Create(); };
    setup.OpenUsedPortsOnLoad = true;
    setup.VirtualBus = [this](TMidiSystem& system) {
      return CreateVirtualBus(system, VirtualPortListFile());
    };
    setup.Timers = &objects_.Timers();
    setup.HookManager = &objects_.HookManager();
    controller_ = std::make_unique<TKVHighLevel>(std::move(setup));
    TKVHighLevel& controller = *controller_;
    // Standard error is this program's only channel; Print decides what reaches it.
    controller.DebugOutput = false;
    controller.OnMessage = [this](const std::string& text, int severity) { Print(text, severity); };
    controller.OnLoadSettings = [this](const TSettingsStore& reader) {
      lastProject_ = ReadString(reader, kCurrentSection, kCurrentProjectKey, "");
    };
    // Nobody can assign them here: say which ports the project misses.
    controller.OnUnassignedAliases = [&controller](const TMidiAliasList& aliases) {
      if (!aliases.Empty())
        controller.Message("No MIDI port for the aliases " + aliases.AliasNamesText(), kError);
    };
    controller.OnSaveSettings = [&controller](TSettingsStore& writer) {
      TTransEngine* engine = controller.Engine();
      std::string project = engine != nullptr ? engine->Project().FileName : "";
      // One that could not be loaded is still the one to try at the next start.
      if (project.empty()) project = controller.ProjectFile();
      // The next run may start in another folder.
      std::error_code error;
      const std::filesystem::path path =
          project.empty() ? std::filesystem::path() : std::filesystem::absolute(project, error);
      writer.WriteString(kCurrentSection, kCurrentProjectKey, error ? project : path.string());
    };
    TMidiManager& ports = controller.Ports();
    ports.OnLog = [&controller](int32_t, bool, const std::string& text) {
      controller.Message(text, kDetail);
    };
    ports.OnPortError = [&controller](int32_t, const std::string& text) {
      controller.Message(text, kError);
    };
  }

  // In a loopback run every device was named for this run, so every one of them is used;
  // otherwise the ports the project uses open beside those the settings opened.
  void OpenLoopbackPorts() {
    if (loopback_ == nullptr) return;
    TMidiManager& ports = controller_->Ports();
    auto open = [&ports](const std::vector<std::string>& names, bool isInput) {
      for (const std::string& name : names) {
        const int index = ports.FindEntry(name, isInput);
        const TMMMidiDev* entry = ports.GetEntry(index, isInput);
        if (entry != nullptr && !entry->GetPort().IsOpen()) ports.OpenPort(index, isInput, false);
      }
    };
    open(options_.LoopbackOuts, false);
    open(options_.LoopbackIns, true);
  }

  // One line per message, in the order sent across the outputs.
  void PrintSent() {
    if (loopback_ == nullptr) return;
    for (const TLoopbackMidiSystem::TSentMessage& message : loopback_->TakeAllSent())
      out_ << message.Output << ": " << HexBytes(message.Bytes.data(), message.Bytes.size())
           << '\n';
    out_.flush();
  }

  // Serves the main thread's work, then waits for more, at most until `until`.
  void Turn(TClock::time_point until) {
    mainLoop_.ServePending();
    timers_.FireDue();
    TClock::time_point now = TClock::now();
    if (now >= nextDevicePoll_) {
      nextDevicePoll_ = now + kDevicePollInterval;
      controller_->PollDevices();
    }
    PrintSent();
    until = std::min({until, now + kIdleTurn, nextDevicePoll_});
    if (const std::optional<TClock::time_point> timer = timers_.NextDue())
      until = std::min(until, *timer);
    now = TClock::now();
    if (until > now) {
      // Rounded up, so that a wait never ends just short of its time and spins.
      mainLoop_.WaitForWork(std::chrono::ceil<std::chrono::milliseconds>(until - now));
    }
  }

  void RunUntilStopped() {
    while (!stopRequested.load())
      Turn(TClock::time_point::max());
  }

  void Replay(const std::vector<TReplayEvent>& events) {
    const TClock::time_point start = TClock::now();
    for (const TReplayEvent& event : events) {
      const TClock::time_point due = start + std::chrono::milliseconds(event.TimeMs);
      while (TClock::now() < due) {
        if (stopRequested.load()) return;
        Turn(due);
      }
      if (!loopback_->Inject(event.Device, event.Bytes)) {
        controller_->Message("Nothing took the event for " + event.Device, kDetail);
      }
      PrintSent();
    }
    const TClock::time_point end =
        TClock::now() + std::chrono::milliseconds(options_.ReplayLingerMs);
    while (TClock::now() < end && !stopRequested.load())
      Turn(end);
  }

  const THeadlessOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  THeadlessMessageBoxes boxes_;
  // Made before and destroyed after the controller, in this order.
  TMainThreadLoop mainLoop_;
  TProcessObjects objects_;
  TPolledTimers timers_;
  TClock::time_point nextDevicePoll_ = TClock::now() + kDevicePollInterval;
  std::vector<std::pair<std::string, bool>> backendLines_;
  bool backendTold_ = false;
  std::string lastProject_;
  // Owned by the controller's MIDI manager.
  TLoopbackMidiSystem* loopback_ = nullptr;
  std::unique_ptr<TKVHighLevel> controller_;
};

}  // namespace

int RunHeadless(const THeadlessOptions& options, std::ostream& out, std::ostream& err) {
  return THeadlessRun(options, out, err).Run();
}

void RequestHeadlessStop() {
  stopRequested.store(true);
}

}  // namespace korvane
