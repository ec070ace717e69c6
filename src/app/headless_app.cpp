#include "app/headless_app.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "app/replay_events.h"
#include "engine/errors.h"
#include "engine/ini_file.h"
#include "engine/main_thread.h"
#include "engine/text_helpers.h"
#include "engine/timer_manager.h"
#include "engine/trans_engine.h"
#include "midi/midi_alias.h"
#include "midi/midi_manager.h"
#include "platform/loopback/loopback_midi_system.h"

namespace korvane {
namespace {

using TClock = std::chrono::steady_clock;

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr auto kTurn = std::chrono::milliseconds(1);

// The project names its ports by alias; on a machine without saved settings an alias is bound
// to the device of the same name.
void BindAliasesByName(TMidiManager& ports) {
  TMidiAliasManager& aliases = TMidiAliasManager::Instance();
  for (int i = 0; i < aliases.AliasCount(); ++i) {
    TMidiAlias* alias = aliases.Alias(i);
    const uint8_t type = alias->AliasType.load();
    if ((type != kAliasMidiIn && type != kAliasMidiOut) || !alias->Device.empty()) continue;
    if (ports.FindEntry(alias->Name, type == kAliasMidiIn) >= 0) {
      aliases.SetAliasDevice(alias->Name, alias->Name, type);
    }
  }
}

void OpenUsedPorts(TMidiManager& ports) {
  TMidiAliasManager& aliases = TMidiAliasManager::Instance();
  for (int i = 0; i < aliases.AliasCount(); ++i) {
    const TMidiAlias* alias = aliases.Alias(i);
    const uint8_t type = alias->AliasType.load();
    if ((type != kAliasMidiIn && type != kAliasMidiOut) || alias->Device.empty()) continue;
    const bool isInput = type == kAliasMidiIn;
    const int index = ports.FindEntry(alias->Device, isInput);
    if (index >= 0) ports.OpenPort(index, isInput, false);
  }
}

class THeadlessRun {
 public:
  THeadlessRun(const THeadlessOptions& options, std::ostream& out, std::ostream& err)
      : options_(options), out_(out), err_(err) {}

  int Run() {
    std::vector<TReplayEvent> events;
    if (!options_.ReplayFile.empty() && !ReadEvents(events)) return kExitUsage;
    TMidiManager& ports = CreatePorts();
    TTransEngine engine(mainLoop_, &TimerManager());
    Wire(ports, engine);
    int status = kExitOk;
    if (!options_.ProjectFile.empty() && !LoadProject(engine)) {
      status = kExitFailure;
    } else {
      BindAliasesByName(ports);
      if (loopback_ != nullptr) {
        OpenAll(ports);
      } else {
        OpenUsedPorts(ports);
      }
      ports.ResolveAliases();
      engine.Project().Start();
      Log("Started");
      if (options_.ReplayFile.empty()) {
        RunUntilStopped();
      } else {
        Replay(events);
      }
    }
    Log("Shutting down");
    TimerManager().StopAll();
    mainLoop_.ServePending();
    PrintSent();
    ports.SetOnMidiIn(nullptr);
    ports.SetOnSysexIn(nullptr);
    ports.SetOnThruSent(nullptr);
    ports.CloseAllPorts();
    return status;
  }

 private:
  void Log(const std::string& line) {
    if (options_.Verbose) err_ << line << '\n' << std::flush;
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

  TMidiManager& CreatePorts() {
    std::unique_ptr<TMidiSystem> system;
    if (options_.Backend == TMidiBackendChoice::Loopback) {
      auto loopback = std::make_unique<TLoopbackMidiSystem>();
      for (const std::string& name : options_.LoopbackIns) {
        loopback->AddDevice(TMidiDirection::Input, name);
      }
      for (const std::string& name : options_.LoopbackOuts) {
        loopback->AddDevice(TMidiDirection::Output, name);
      }
      loopback_ = loopback.get();
      system = std::move(loopback);
    } else {
      system = CreateMidiSystem(options_.Backend, [this](const std::string& line) { Log(line); });
      loopback_ = dynamic_cast<TLoopbackMidiSystem*>(system.get());
    }
    Log(std::string("MIDI back end: ") + std::string(system->BackendName()));
    TMidiManager& ports = TMidiManager::CreateInstance(std::move(system), TMidiManagerSetup{});
    ports.OnLog = [this](int32_t, bool, const std::string& text) { Log(text); };
    ports.OnPortError = [this](int32_t, const std::string& text) {
      err_ << "Error: " << text << '\n' << std::flush;
    };
    return ports;
  }

  void Wire(TMidiManager& ports, TTransEngine& engine) {
    engine.Context().MidiOut = &ports;
    engine.SetErrorOutput([this](const std::string& message) {
      err_ << "Error: " << message << '\n' << std::flush;
    });
    ports.SetOnMidiIn([&engine](int32_t port, uint32_t message, bool& handled, bool& swallow) {
      engine.MidiShortIn(port, message, handled, swallow);
    });
    ports.SetOnSysexIn(
        [&engine](int32_t port, const uint8_t* data, int32_t length, bool& handled, bool& swallow) {
          engine.MidiLongIn(port, data, length, handled, swallow);
        });
    ports.SetOnThruSent([&engine](TMidiManager&) { engine.ThruSent(); });
  }

  bool LoadProject(TTransEngine& engine) {
    Log("Loading project " + options_.ProjectFile);
    try {
      engine.LockProject();
      const bool loaded = engine.Project().LoadFromFile(
          options_.ProjectFile, false, false,
          [this](const std::string& message) { err_ << "Error: " << message << '\n'; });
      engine.UnlockProject();
      return loaded;
    } catch (const EFileError& error) {
      engine.UnlockProject();
      err_ << "Error: " << error.what() << '\n';
      return false;
    }
  }

  // In a loopback run every device was named for this run, so every one of them is used.
  void OpenAll(TMidiManager& ports) {
    for (const std::string& name : options_.LoopbackIns)
      ports.OpenPort(ports.FindEntry(name, true), true, false);
    for (const std::string& name : options_.LoopbackOuts) {
      ports.OpenPort(ports.FindEntry(name, false), false, false);
    }
  }

  void PrintSent() {
    if (loopback_ == nullptr) return;
    for (const std::string& name : options_.LoopbackOuts) {
      for (const std::vector<uint8_t>& message : loopback_->TakeSent(name)) {
        out_ << name << ": " << HexDump(message.data(), message.size()) << '\n';
      }
    }
    out_.flush();
  }

  void Turn() {
    mainLoop_.ServePending();
    PrintSent();
    std::this_thread::sleep_for(kTurn);
  }

  void RunUntilStopped() {
    while (!stopRequested.load())
      Turn();
  }

  void Replay(const std::vector<TReplayEvent>& events) {
    const TClock::time_point start = TClock::now();
    for (const TReplayEvent& event : events) {
      const TClock::time_point due = start + std::chrono::milliseconds(event.TimeMs);
      while (TClock::now() < due) {
        if (stopRequested.load()) return;
        Turn();
      }
      if (!loopback_->Inject(event.Device, event.Bytes)) {
        Log("Nothing took the event for " + event.Device);
      }
      PrintSent();
    }
    const TClock::time_point end =
        TClock::now() + std::chrono::milliseconds(options_.ReplayLingerMs);
    while (TClock::now() < end && !stopRequested.load())
      Turn();
  }

  const THeadlessOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  TMainThreadLoop mainLoop_;
  TLoopbackMidiSystem* loopback_ = nullptr;
};

}  // namespace

int RunHeadless(const THeadlessOptions& options, std::ostream& out, std::ostream& err) {
  int status = THeadlessRun(options, out, err).Run();
  TMidiManager::DestroyInstance();
  return status;
}

void RequestHeadlessStop() {
  stopRequested.store(true);
}

}  // namespace korvane
