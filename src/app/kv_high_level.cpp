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
#include "app/program_identity.h"
#include "app/settings_store.h"
#include "app/shell_services.h"
#include "engine/engine_midi_wiring.h"
#include "engine/main_thread.h"
#include "engine/timer_manager.h"
#include "engine/trans_engine.h"
#include "midi/midi_alias.h"
#include "midi/midi_manager.h"
#include "midi/virtual_midi_ports.h"

namespace korvane {
namespace {

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::string WithExtension(const std::string& path, std::string_view extension) {
  return std::filesystem::path(path).replace_extension(extension).string();
}

}  // namespace

// Lets posted error messages find out on the main thread whether the controller still exists.
struct TKVHighLevel::TErrorSink {
  TKVHighLevel* Owner;
};

void TKVHighLevel::TLogToMessages::LogLine(std::string_view line) {
  owner_.Message(std::string(line), kInformation);
}

TKVHighLevel::TKVHighLevel(TKVHighLevelSetup setup)
    : setup_(std::move(setup)), errorSink_(std::make_shared<TErrorSink>(TErrorSink{this})) {
  if (setup_.MainThread == nullptr || setup_.Boxes == nullptr)
    throw std::invalid_argument("The controller needs a main thread and message boxes");
  if (setup_.ProgramFile.empty()) setup_.ProgramFile = korvane::ProgramFile();
  const std::string project = WithExtension(setup_.ProgramFile, ".kvpj");
  if (FileExists(project)) projectFile_ = project;
  settingsFile_ = WithExtension(setup_.ProgramFile, ".kvps");

  if (TMidiManager::HasInstance()) {
    TMidiManager::Instance().SetVirtualOwner(kVirtualPortOwner);
    if (setup_.VirtualBus) bus_ = setup_.VirtualBus(Ports().System());
  } else {
    std::unique_ptr<TMidiSystem> system = setup_.MidiSystem();
    if (setup_.VirtualBus) {
      bus_ = setup_.VirtualBus(*system);
      virtualPorts_ = std::make_unique<TBusVirtualPortSource>(*bus_);
    }
    // Devices that come or go are rescanned on the main thread, as the device-change news
    // of the desktop would have it.
    system->SetDevicesChangedHandler([mainThread = setup_.MainThread] {
      mainThread->Post([] {
        if (TMidiManager::HasInstance()) TMidiManager::Instance().DevicesChanged();
      });
    });
    TMidiManager::CreateInstance(
        std::move(system), TMidiManagerSetup{setup_.RescanTimer ? setup_.RescanTimer() : nullptr,
                                             virtualPorts_.get(), kVirtualPortOwner});
    ownsPorts_ = true;
  }
  commandLine_ = CreateCommandLineParams();
}

TKVHighLevel::~TKVHighLevel() {
  Shutdown();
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

void TKVHighLevel::EnsureState(uint8_t target) {
  if (target > kEngineReady && state_ < kEngineReady) CreateEngine();
  if (target > kSettingsLoaded && state_ < kSettingsLoaded) LoadSettings(true, true);
  if (target > kProjectLoaded && state_ < kProjectLoaded) LoadProject(false, false);
}

void TKVHighLevel::CreateEngine() {
  if (state_ > kCreated) return;
  Message("Process started", kInformation);
  engine_ = std::make_unique<TTransEngine>(*setup_.MainThread, setup_.Timers);
  engine_->SetErrorOutput([this](const std::string& text) { ReportError(text); });
  RouteLog();
  SetSuppressKeysWhenActive(false);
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
  if (setup_.Timers != nullptr) setup_.Timers->StopAll();
  Ports().CloseAllPorts();
  const bool hadEngine = engine_ != nullptr;
  if (hadEngine) {
    // Closed inputs deliver nothing more, so the engine can go.
    DisconnectEngineFromPorts(Ports());
    if (setup_.HookManager != nullptr) setup_.HookManager->SetEngine(nullptr);
    engine_.reset();
  }
  commandLine_.reset();
  if (hadEngine) Message("ended.", kInformation);
  state_ = kEnded;
}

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

void TKVHighLevel::RouteLog() {
  if (engine_ == nullptr) return;
  engine_->Context().SetLogOutput(debugMode_ || verboseMode_ ? &logOutput_ : nullptr);
}

// Settings.

bool TKVHighLevel::LoadSettings(bool fromRegistry, bool fromFile) {
  EnsureState(kSettingsLoaded);
  state_ = kSettingsLoaded;
  bool named = false;
  if (commandLine_ != nullptr && !commandLine_->PendingSettingsFile.empty()) {
    settingsFile_ = std::move(commandLine_->PendingSettingsFile);
    commandLine_->PendingSettingsFile.clear();
    fromRegistry = false;
    fromFile = true;
    named = true;
  }
  settingsSources_ = 0;
  bool defaultsTaken = false;
  bool ok = true;
  if (fromRegistry && !LoadSettingsFromRegistry(defaultsTaken)) ok = false;
  if (fromFile && !LoadSettingsFromFile(defaultsTaken)) ok = false;
  const bool loaded = settingsSources_ != 0;
  if (named && !loaded) {
    std::error_code error;
    const bool exists = std::filesystem::exists(settingsFile_, error) || error;
    settingsSources_ |= exists ? kSettingsFileUnread : kSettingsFromFile;
  }
  return ok && loaded;
}

bool TKVHighLevel::LoadSettingsFromRegistry(bool& defaultsTaken) {
  try {
    const std::unique_ptr<TSettingsStore> store = OpenRegistryStore(ReadKeyPath(), false);
    if (store->SectionExists(kCurrentSection)) {
      ApplySettings(*store);
      settingsSources_ |= kSettingsFromRegistry;
      Message("Settings loaded successfully from " + store->Location() + ".", kInformation);
    } else {
      // First run: the owners of the settings take their defaults.
      if (OnLoadSettings) OnLoadSettings(*store);
      defaultsTaken = true;
    }
    return true;
  } catch (const std::exception& error) {
    Message(error.what(), kError);
    return false;
  }
}

bool TKVHighLevel::LoadSettingsFromFile(bool defaultsTaken) {
  if (!FileExists(settingsFile_)) return true;
  try {
    const std::unique_ptr<TSettingsStore> store = OpenFileStore(settingsFile_);
    if (!defaultsTaken && !store->SectionExists(kCurrentSection) && OnLoadSettings)
      OnLoadSettings(*store);
    ApplySettings(*store);
    settingsSources_ |= kSettingsFromFile;
    Message("Settings loaded successfully from " + settingsFile_ + ".", kInformation);
    return true;
  } catch (const std::exception& error) {
    Message(error.what(), kError);
    return false;
  }
}

void TKVHighLevel::ApplySettings(const TSettingsStore& reader) {
  EnsureState(kSettingsLoaded);
  state_ = kSettingsLoaded;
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
  return SaveSettings(settingsSources_ == 0 || (settingsSources_ & kSettingsFromRegistry) != 0,
                      (settingsSources_ & kSettingsFromFile) != 0);
}

bool TKVHighLevel::SaveSettings(bool toRegistry, bool toFile) {
  bool saved = false;
  bool ok = true;
  auto save = [&](const std::function<std::unique_ptr<TSettingsStore>()>& open) {
    try {
      const std::unique_ptr<TSettingsStore> store = open();
      WriteSettings(*store);
      store->Flush();
      Message("Settings saved successfully to " + store->Location() + ".", kInformation);
      saved = true;
    } catch (const std::exception& error) {
      Message(error.what(), kError);
      ok = false;
    }
  };
  if (toRegistry) save([] { return OpenRegistryStore(WriteKeyPath(), true); });
  if (toFile) save([this] { return OpenFileStore(settingsFile_); });
  return saved && ok;
}

// Projects.

bool TKVHighLevel::LoadProject(bool merge, bool askDocuments) {
  EnsureState(kProjectLoaded);
  state_ = kProjectLoaded;
  if (commandLine_ != nullptr && !commandLine_->PendingProjectFile.empty()) {
    projectFile_ = std::move(commandLine_->PendingProjectFile);
    commandLine_->PendingProjectFile.clear();
  }
  if (projectFile_.empty() || engine_ == nullptr) return false;
  if (!FileExists(projectFile_)) {
    Message("ERROR: Project file does not exist: \r\n" + projectFile_, kError);
    return false;
  }
  std::vector<std::string> problems;
  bool complete = false;
  engine_->LockProject();
  try {
    complete = engine_->Project().LoadFromFile(
        projectFile_, false, merge,
        [&problems](const std::string& text) { problems.push_back(text); });
  } catch (const std::exception& error) {
    engine_->UnlockProject();
    Message(error.what(), kError);
    return false;
  }
  engine_->UnlockProject();
  for (const std::string& problem : problems)
    Message("ERROR:\r\n" + problem, kError);
  Message("Loaded Project file.", kInformation);
  AssignAliasesByName(true);
  if (setup_.OpenUsedPortsOnLoad) OpenUsedPorts(false, false);
  engine_->Project().Start();
  if (askDocuments) OfferProjectDocuments();
  // A load that an error ended early keeps what it read, but did not succeed.
  return complete;
}

void TKVHighLevel::OfferProjectDocuments() {
  for (const char* extension : {"txt", "pdf", "html", "htm", "rtf", "ppt", "doc", "url"}) {
    const std::string document = WithExtension(projectFile_, std::string(".") + extension);
    if (!FileExists(document)) continue;
    const bool webPage = std::string_view(extension) == "url";
    std::string question;
    if (webPage) {
      question = "The project has an associated web page.\r\nDo you want to see it now?";
    } else {
      std::string format = extension;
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
