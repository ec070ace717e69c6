/*
 * Brings the program up in steps (engine, settings, project, running) and takes it down again.
 * Each loading step first calls EnsureState, which runs the earlier steps still missing, so a
 * caller may begin with any of them. The MIDI manager is one program-wide instance: the
 * constructor creates it or uses the one that exists, and the engine, the settings and the port
 * binder all work on that one. Step reports and errors posted from other threads meet in Message.
 * Shutdown detaches everything that points at the engine before freeing it, and the destructor
 * runs it before the bus and the manager go.
 */
#include "app/kv_high_level.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "actions/hook_manager.h"
#include "actions/key_action.h"
#include "app/absent_ports.h"
#include "app/message_boxes.h"
#include "app/port_binder.h"
#include "app/program_identity.h"
#include "app/settings_store.h"
#include "app/shell_services.h"
#include "base/main_thread.h"
#include "engine/engine_midi_wiring.h"
#include "engine/timer_manager.h"
#include "engine/trans_engine.h"
#include "midi/midi_alias.h"
#include "midi/midi_manager.h"
#include "midi/virtual_midi_ports.h"

namespace korvane {
namespace {

// The error_code overload does not throw, so a path that cannot be examined counts as absent, and
// so does a directory.
bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Replaces the last extension or adds one where there is none: "/opt/tool.exe" with ".kvps" gives
// "/opt/tool.kvps", and so does "/opt/tool". The project, settings and document files are all
// found beside another file this way.
std::string WithExtension(const std::string& path, std::string_view extension) {
  return std::filesystem::path(path).replace_extension(extension).string();
}

}  // namespace

// Lets posted error messages find out on the main thread whether the controller still exists.
struct TKVHighLevel::TErrorSink {
  TKVHighLevel* Owner;
};

// The flags are tested again here because the engine also sends its lines when the log window
// alone wants them; those must not turn into messages.
void TKVHighLevel::TLogFanOut::LogLine(std::string_view line) {
  if (owner_.debugMode_ || owner_.verboseMode_) owner_.Message(std::string(line), kInformation);
  if (Window != nullptr) Window->LogLine(line);
}

TKVHighLevel::TKVHighLevel(TKVHighLevelSetup setup)
    : setup_(std::move(setup)),
      settings_({
                    [this](const TSettingsStore& reader) { ApplySettings(reader); },
                    [this](const TSettingsStore& reader) {
                      if (OnLoadSettings) OnLoadSettings(reader);
                    },
                    [this](TSettingsStore& writer) { WriteSettings(writer); },
                    [this](const std::string& text, int severity) { Message(text, severity); },
                },
                {}),
      errorSink_(std::make_shared<TErrorSink>(TErrorSink{this})) {
  if (setup_.MainThread == nullptr || setup_.Boxes == nullptr)
    throw std::invalid_argument("The controller needs a main thread and message boxes");
  if (setup_.ProgramFile.empty()) setup_.ProgramFile = korvane::ProgramFile();
  const std::string project = WithExtension(setup_.ProgramFile, ".kvpj");
  if (FileExists(project)) projectFile_ = project;
  settings_.SetFile(WithExtension(setup_.ProgramFile, ".kvps"));

  // A manager that exists already is used but not owned: ownsPorts_ stays false and the destructor
  // leaves it alone. It has to be told the owner of the virtual ports by a call, while a new one
  // gets it through its setup.
  if (TMidiManager::HasInstance()) {
    TMidiManager::Instance().SetVirtualOwner(kVirtualPortOwner);
    if (setup_.VirtualBus) bus_ = setup_.VirtualBus(Ports().System());
  } else {
    // MidiSystem must be set on this path, as calling an empty std::function throws. The bus is
    // built while the system is still in hand; it may keep referring to it, since moving the
    // unique_ptr into the manager does not move the system itself.
    std::unique_ptr<TMidiSystem> system = setup_.MidiSystem();
    if (setup_.VirtualBus) {
      bus_ = setup_.VirtualBus(*system);
      virtualPorts_ = std::make_unique<TBusVirtualPortSource>(*bus_);
    }
    // Devices that come or go are rescanned on the main thread, as the device-change news
    // of the desktop would have it.
    system->SetDevicesChangedHandler([mainThread = setup_.MainThread] {
      mainThread->Post([] {
        // The posted call may run after the manager has been destroyed, hence the test. The
        // handler captures the main thread and not the controller, so it does not depend on the
        // controller's life.
        if (TMidiManager::HasInstance()) TMidiManager::Instance().DevicesChanged();
      });
    });
    TMidiManager::CreateInstance(
        std::move(system), TMidiManagerSetup{setup_.RescanTimer ? setup_.RescanTimer() : nullptr,
                                             virtualPorts_.get(), kVirtualPortOwner});
    ownsPorts_ = true;
  }
  binder_ = std::make_unique<TPortBinder>(
      Ports(), *setup_.Boxes,
      [this](const std::string& text, int severity) { Message(text, severity); });
  commandLine_ = CreateCommandLineParams();
}

TKVHighLevel::~TKVHighLevel() {
  // Does nothing if the program has already shut down, because the state is then kEnded.
  Shutdown();
  // From here on, errors still waiting on the main thread find no sink and are dropped.
  errorSink_.reset();
  // The bus goes before the MIDI system it runs on, which goes with the manager; the ports
  // over the bus are closed by now and no longer use it.
  bus_.reset();
  if (ownsPorts_) TMidiManager::DestroyInstance();
}

std::unique_ptr<TCommandLineParams> TKVHighLevel::CreateCommandLineParams() {
  return std::make_unique<TCommandLineParams>();
}

TMidiManager& TKVHighLevel::Ports() const {
  return TMidiManager::Instance();
}

// Runs the steps below `target`, not the step of `target` itself. From kCreated (1),
// kProjectLoaded (4) creates the engine and loads the settings but no project; kRunning (5) loads
// the project too. Each condition reads state_ afresh, as the step before it has moved it on. What
// the loads return is ignored, so one that returns false does not hold up the next.
void TKVHighLevel::EnsureState(uint8_t target) {
  if (target > kEngineReady && state_ < kEngineReady) CreateEngine();
  if (target > kSettingsLoaded && state_ < kSettingsLoaded) LoadSettings(true, true);
  if (target > kProjectLoaded && state_ < kProjectLoaded) LoadProject(false, false);
}

void TKVHighLevel::CreateEngine() {
  if (state_ > kCreated) return;
  Message("Process started", kInformation);
  // Set before the engine exists, so that no project notification finds it unset.
  // Another instance holding the keystroke input is the user's to know.
  if (setup_.HookManager != nullptr) {
    setup_.HookManager->Watch.ShowError = [this](const std::string& text) {
      ErrorBox(*setup_.Boxes, text);
    };
  }
  engine_ = std::make_unique<TTransEngine>(*setup_.MainThread, setup_.Timers);
  engine_->SetErrorOutput([this](const std::string& text) { ReportError(text); });
  // Must follow the creation of the engine: debug mode, verbose mode or a log window set earlier
  // had no engine to reach and takes effect here.
  RouteLog();
  if (setup_.HookManager != nullptr) setup_.HookManager->SetEngine(engine_.get());
  ConnectEngineToPorts(*engine_, Ports());
  state_ = kEngineReady;
}

void TKVHighLevel::Start() {
  if (state_ > kProjectLoaded) return;
  // The ports the settings want open before a project is loaded and started here, so that
  // what the project sends when it starts can go out.
  EnsureState(kProjectLoaded);
  Ports().Rescan(false, false);
  EnsureState(kRunning);
  state_ = kRunning;
  if (const std::string absent = AbsentPortsNotice(Ports()); !absent.empty())
    Message(absent, kNotice);
}

void TKVHighLevel::Shutdown() {
  if (state_ > kRunning) return;
  // Timers and ports stop first, so that neither sets off new work in an engine about to be freed.
  // The hook manager's pointer to the engine is cleared before the engine goes for the same
  // reason.
  if (setup_.Timers != nullptr) setup_.Timers->StopAll();
  Ports().CloseAllPorts();
  const bool hadEngine = engine_ != nullptr;
  if (hadEngine) {
    // Closed inputs deliver nothing more, so the engine can go.
    DisconnectEngineFromPorts(Ports());
    if (setup_.HookManager != nullptr) {
      setup_.HookManager->SetEngine(nullptr);
      // Its watching thread and display go now, not when the process ends.
      setup_.HookManager->Watch.Unload();
      // The handler captures this controller, while the hook manager comes from the setup and may
      // live longer.
      setup_.HookManager->Watch.ShowError = nullptr;
    }
    engine_.reset();
  }
  commandLine_.reset();
  if (hadEngine) Message("ended.", kInformation);
  state_ = kEnded;
}

// OnMessage gets every message as it is. The debug channel gets it with the program title in
// front, and details (kDetail) reach that channel in verbose mode only.
void TKVHighLevel::Message(const std::string& text, int severity) {
  if (DebugOutput && (severity != kDetail || verboseMode_)) {
    const std::string line = std::string(kProgramTitle) + ": " + text;
    if (setup_.DebugOutput) {
      setup_.DebugOutput(line);
    } else {
      std::cerr << line << '\n';
    }
  }
  if (OnMessage) OnMessage(text, severity);
}

void TKVHighLevel::ReportError(const std::string& text) {
  // The posted call holds a weak pointer instead of the controller, which may be gone when the
  // call runs. The destructor drops the one lasting reference, so a successful lock() means that
  // Owner still exists; this relies on the controller being destroyed on the main thread too.
  std::weak_ptr<TErrorSink> sink = errorSink_;
  setup_.MainThread->Post([sink, message = "ERROR:\r\n" + text] {
    if (const std::shared_ptr<TErrorSink> alive = sink.lock())
      alive->Owner->Message(message, kError);
  });
}

void TKVHighLevel::SetDebugMode(bool on) {
  debugMode_ = on;
  RouteLog();
}

void TKVHighLevel::SetVerboseMode(bool on) {
  verboseMode_ = on;
  RouteLog();
}

void TKVHighLevel::SetLogWindow(TLogOutput* window) {
  logOutput_.Window = window;
  RouteLog();
}

// Has to run after each change to the window or the two modes. With none of them wanting lines the
// engine gets a null output; without an engine there is nothing to set, and CreateEngine calls
// this again.
void TKVHighLevel::RouteLog() {
  if (engine_ == nullptr) return;
  const bool wanted = logOutput_.Window != nullptr || debugMode_ || verboseMode_;
  engine_->Context().SetLogOutput(wanted ? &logOutput_ : nullptr);
}

// Settings.

bool TKVHighLevel::LoadSettings(bool fromRegistry, bool fromFile) {
  EnsureState(kSettingsLoaded);
  // Set before the loading, so that a callback that calls EnsureState during the load does not
  // start a second one.
  state_ = kSettingsLoaded;
  std::optional<std::string> named;
  // A file named on the command line counts for one load. A moved-from string has no defined
  // content, so clear() is what marks the name as used up.
  if (commandLine_ != nullptr && !commandLine_->PendingSettingsFile.empty()) {
    named = std::move(commandLine_->PendingSettingsFile);
    commandLine_->PendingSettingsFile.clear();
  }
  return settings_.Load(fromRegistry, fromFile, std::move(named));
}

void TKVHighLevel::ApplySettings(const TSettingsStore& reader) {
  EnsureState(kSettingsLoaded);
  state_ = kSettingsLoaded;
  // Tested before anything is applied, so a foreign file is refused without touching ports or
  // aliases. The registry is exempt: it may lack the section, on a first run for instance.
  if (reader.Location() != kRegistryLocation && !reader.SectionExists(kCurrentSection)) {
    throw ESettingsError("This is not a file with " + std::string(kProgramTitle) + " settings !");
  }
  if (OnLoadSettings) OnLoadSettings(reader);
  Ports().LoadPortSettings(reader);
  TMidiAliasManager::Instance().LoadAliases(reader);
}

void TKVHighLevel::WriteSettings(TSettingsStore& writer) {
  Ports().SavePortSettings(writer);
  TMidiAliasManager::Instance().SaveAliases(writer);
  if (OnSaveSettings) OnSaveSettings(writer);
}

void TKVHighLevel::PollDevices() {
  Ports().System().PollDevices();
}

bool TKVHighLevel::SaveSettingsWhereLoaded() {
  return settings_.SaveWhereLoaded();
}

bool TKVHighLevel::SaveSettings(bool toRegistry, bool toFile) {
  return settings_.Save(toRegistry, toFile);
}

// Port aliases.

TMidiAliasList TKVHighLevel::AliasesToBind() const {
  TMidiAliasList aliases;
  CollectUsedAliases(aliases);
  aliases.Merge(ExtraAliases, true);
  return aliases;
}

void TKVHighLevel::CollectUsedAliases(TMidiAliasList& list) const {
  // Before CreateEngine and after Shutdown there is no project, and the binder is handed null in
  // its place.
  TPortBinder::CollectUsedAliases(engine_ != nullptr ? &engine_->Project() : nullptr, list);
}

void TKVHighLevel::AssignAliasesByName(bool report) {
  const TMidiAliasList unassigned = binder_->AssignAliasesByName(AliasesToBind());
  // The handler is called for an empty list as well, so it has to test for that itself.
  if (report && OnUnassignedAliases) OnUnassignedAliases(unassigned);
}

bool TKVHighLevel::OpenUsedPorts(bool ask, bool closeUnused) {
  return binder_->OpenUsedPorts(AliasesToBind(), ask, closeUnused);
}

void TKVHighLevel::RegisterPortAliases() {
  binder_->RegisterPortAliases();
}

// Projects.

bool TKVHighLevel::LoadProject(bool merge, bool askDocuments) {
  EnsureState(kProjectLoaded);
  // Set before the file is tried: a load that fails still counts as this step done, and
  // EnsureState does not repeat it.
  state_ = kProjectLoaded;
  // The command line's project replaces the one set before, including one that a settings handler
  // set during EnsureState above. It is used once.
  if (commandLine_ != nullptr && !commandLine_->PendingProjectFile.empty()) {
    projectFile_ = std::move(commandLine_->PendingProjectFile);
    commandLine_->PendingProjectFile.clear();
  }
  if (projectFile_.empty() || engine_ == nullptr) return false;
  if (!FileExists(projectFile_)) {
    Message("ERROR: Project file does not exist: \r\n" + projectFile_, kError);
    return false;
  }
  // Problems are gathered during the load and reported after it. They do not stop it: an
  // incomplete project is still bound and started, whereas an exception ends the method before
  // either.
  std::vector<std::string> problems;
  bool complete = false;
  try {
    complete = engine_->Project().LoadFromFile(
        projectFile_, false, merge,
        [&problems](const std::string& text) { problems.push_back(text); });
  } catch (const std::exception& error) {
    Message(error.what(), kError);
    return false;
  }
  for (const std::string& problem : problems)
    Message("ERROR:\r\n" + problem, kError);
  Message("Loaded Project file.", kInformation);
  // The order matters: aliases are bound to ports, the bound ports are opened, and then the
  // project starts and may send. Opening here asks nothing and closes no other port.
  AssignAliasesByName(true);
  if (setup_.OpenUsedPortsOnLoad) OpenUsedPorts(false, false);
  engine_->Project().Start();
  if (askDocuments) OfferProjectDocuments();
  // A load that an error ended early keeps what it read, but did not succeed.
  return complete;
}

void TKVHighLevel::OfferProjectDocuments() {
  // Each file that exists gets its own question, and a refusal moves on to the next. For
  // "song.kvpj" with "song.pdf" and "song.url" beside it, the user is asked about the PDF first
  // and then about the web page.
  for (const char* extension : {"txt", "pdf", "html", "htm", "rtf", "ppt", "doc", "url"}) {
    const std::string document = WithExtension(projectFile_, std::string(".") + extension);
    if (!FileExists(document)) continue;
    const bool webPage = std::string_view(extension) == "url";
    std::string question;
    if (webPage) {
      question = "The project has an associated web page.\r\nDo you want to see it now?";
    } else {
      std::string format = extension;
      // The unsigned char parameter matters, as std::toupper is undefined for negative char
      // values.
      std::ranges::transform(format, format.begin(),
                             [](unsigned char c) { return std::toupper(c); });
      question = "The project has associated documentation in " + format +
                 " format.\r\nDo you want to open it now?";
    }
    if (!ConfirmBox(*setup_.Boxes, question)) continue;
    if (webPage) {
      ShowInternetShortcut(document, *setup_.Boxes);
    } else {
      ShowDocument(document, *setup_.Boxes);
    }
  }
}

}  // namespace korvane
