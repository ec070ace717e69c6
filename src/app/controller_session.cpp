#include "app/controller_session.h"

#include <filesystem>

#include "app/desktop_services.h"
#include "app/kv_high_level.h"
#include "app/midi_backend_setting.h"
#include "app/path_helpers.h"
#include "app/program_arguments.h"
#include "app/settings_store.h"
#include "base/errors.h"
#include "engine/trans_engine.h"
#include "midi/midi_manager.h"
#include "platform/library_loader.h"
#include "platform/loopback/loopback_midi_system.h"
#include "platform/midi_backend/virtual_bus_backend.h"
#include "platform/mm_timer.h"

namespace korvane {
namespace {

// The project that was open at the end of the last run; reopened when none is given.
constexpr const char* kCurrentProjectKey = "CurrentProject";

}  // namespace

TControllerSession::TControllerSession(const THeadlessOptions& options,
                                       TMainThreadInvoker& mainThread, TMessageBoxes& boxes,
                                       TTimerFactory rescanTimer)
    : options_(options), objects_(mainThread, CreateSystemMMTimer(), CreateSystemLibraryLoader()) {
  CreateController(mainThread, boxes, std::move(rescanTimer));
}

TControllerSession::~TControllerSession() = default;

TControllerSession::TStarted TControllerSession::Start(bool userSettings) {
  TStarted started;
  if (!Begin()) {
    started.CloseMode = true;
    return started;
  }
  LoadSettings(userSettings);
  TKVHighLevel& controller = *controller_;
  if (controller.ProjectFile().empty() && controller.CommandLine()->PendingProjectFile.empty())
    controller.SetProjectFile(lastProject_);
  started.ProjectWanted =
      !controller.ProjectFile().empty() || !controller.CommandLine()->PendingProjectFile.empty();
  controller.RegisterPortAliases();
  // The project's own ports open as it loads (OpenUsedPortsOnLoad).
  OpenPorts();
  started.Loaded = controller.LoadProject(false, false);
  controller.Start();
  return started;
}

bool TControllerSession::Begin() {
  TKVHighLevel& controller = *controller_;
  if (IsCloseMode()) {
    controller.ProcessCommandLine();
    return false;
  }
  controller.CreateEngine();
  controller.ProcessCommandLine();
  if (IsCloseMode()) return false;
  for (const auto& [line, notice] : backendLines_)
    controller.Message(line, notice ? kNotice : kDetail);
  backendLines_.clear();
  backendTold_ = true;
  desktop_ = std::make_unique<TDesktopServices>(
      [&controller](const std::string& line) { controller.Message(line, kDetail); });
  return true;
}

void TControllerSession::LoadSettings(bool userSettings) {
  controller_->LoadSettings(userSettings, true);
}

void TControllerSession::OpenPorts() {
  OpenLoopbackPorts();
  controller_->Ports().Rescan(false, false);
}

void TControllerSession::End(bool saveSettings) {
  if (saveSettings) controller_->SaveSettingsWhereLoaded();
  controller_->Shutdown();
  desktop_.reset();
}

std::unique_ptr<TMidiSystem> TControllerSession::CreateMidiSystem() {
  TMidiBackendChoice choice = options_.Backend;
  if (choice == TMidiBackendChoice::Auto) {
    choice = SavedMidiBackend();
    if (choice != TMidiBackendChoice::Auto) {
      backendLines_.emplace_back("MIDI: back end \"" + std::string(MidiBackendChoiceName(choice)) +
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
std::string TControllerSession::VirtualPortListFile() const {
  if (loopback_ != nullptr) return "";
  try {
    std::filesystem::path file = RegistryFileName(WriteKeyPath());
    ForceDirectories(file.parent_path().string());
    return file.replace_extension(".vports").string();
  } catch (const ESettingsError&) {
    return "";  // no configuration folder: the ports are not kept
  }
}

void TControllerSession::CreateController(TMainThreadInvoker& mainThread, TMessageBoxes& boxes,
                                          TTimerFactory rescanTimer) {
  TKVHighLevelSetup setup;
  setup.MainThread = &mainThread;
  setup.Boxes = &boxes;
  setup.MidiSystem = [this] { return CreateMidiSystem(); };
  setup.RescanTimer = std::move(rescanTimer);
  setup.OpenUsedPortsOnLoad = true;
  setup.VirtualBus = [this](TMidiSystem& system) {
    return CreateVirtualBus(system, VirtualPortListFile());
  };
  setup.Timers = &objects_.Timers();
  setup.HookManager = &objects_.HookManager();
  controller_ = std::make_unique<TKVHighLevel>(std::move(setup));
  TKVHighLevel& controller = *controller_;
  controller.OnLoadSettings = [this](const TSettingsStore& reader) {
    lastProject_ = ReadString(reader, kCurrentSection, kCurrentProjectKey, "");
  };
  // Nobody assigns them yet: say which ports the project misses.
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
void TControllerSession::OpenLoopbackPorts() {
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

}  // namespace korvane
