#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line_params.h"
#include "app/message_severity.h"
#include "app/settings_session.h"
#include "base/log_output.h"
#include "midi/midi_alias.h"

namespace korvane {

class TMainThreadInvoker;
class TMessageBoxes;
class TMidiManager;
class TMidiSystem;
class TOneShotTimer;
class TPortBinder;
class TSettingsStore;
class TTransEngine;
class TTransHookManager;
class TTransTimerManager;
class TVirtualBus;
class TVirtualPortSource;

// What the controller runs with. Tests give doubles; the program gives the real ones.
struct TKVHighLevelSetup {
  // Required; must outlive the controller.
  TMainThreadInvoker* MainThread = nullptr;
  // Required: the questions and error boxes the controller shows.
  TMessageBoxes* Boxes = nullptr;
  // Makes the MIDI system when the program's MIDI manager does not exist yet.
  std::function<std::unique_ptr<TMidiSystem>()> MidiSystem;
  // Makes the virtual MIDI bus of this program's virtual ports over the MIDI system (called
  // once, at construction); none: there is no bus.
  std::function<std::unique_ptr<TVirtualBus>(TMidiSystem& system)> VirtualBus;
  // A run without windows, where nobody opens ports by hand: a loaded project's used ports
  // are opened as soon as its aliases are bound, before it starts, so that what it sends when
  // it starts goes out.
  bool OpenUsedPortsOnLoad = false;
  // Makes the timer of the MIDI manager's delayed rescan; none: no delayed rescan.
  std::function<std::unique_ptr<TOneShotTimer>()> RescanTimer;
  // Fires the timer actions; none: the engine runs without timers.
  TTransTimerManager* Timers = nullptr;
  // The keystroke input; none: the engine gets no keys.
  TTransHookManager* HookManager = nullptr;
  // The debug output channel; none: standard error.
  std::function<void(std::string_view line)> DebugOutput;
  // Empty: the running program's file.
  std::string ProgramFile;
  // Where autostart entries for every user and for this user go. Empty: the desktop's
  // autostart folders (MachineAutostartFolder, UserAutostartFolder).
  std::string MachineAutostartFolder;
  std::string UserAutostartFolder;
};

// The program's controller without windows: brings the program through its start-up states,
// reads the command line, loads and saves the settings, loads projects and binds their port
// aliases, and installs the autostart entry. Everything it does it reports through Message.
// Main thread, except ReportError.
class TKVHighLevel {
 public:
  enum TState : uint8_t {
    kCreated = 1,
    kEngineReady = 2,
    kSettingsLoaded = 3,
    kProjectLoaded = 4,
    kRunning = 5,
    kEnded = 6,
  };

  // Main thread.
  using TMessageHandler = std::function<void(const std::string& text, int severity)>;
  using TSettingsReader = std::function<void(const TSettingsStore& reader)>;
  using TSettingsWriter = std::function<void(TSettingsStore& writer)>;
  using TAliasesHandler = std::function<void(const TMidiAliasList& aliases)>;

  // Creates the MIDI manager unless it exists (and then frees it at destruction), and the
  // virtual bus.
  explicit TKVHighLevel(TKVHighLevelSetup setup);
  virtual ~TKVHighLevel();
  TKVHighLevel(const TKVHighLevel&) = delete;
  TKVHighLevel& operator=(const TKVHighLevel&) = delete;

  virtual std::unique_ptr<TCommandLineParams> CreateCommandLineParams();
  virtual void CreateEngine();
  virtual void Start();
  virtual void Shutdown();
  // Main thread, every 2 s: asks the MIDI system whether devices came or went (on systems
  // that do not say so themselves); a change is rescanned.
  void PollDevices();
  // Removes the switches it recognises (with their arguments) from the list; true when an
  // autostart switch was among them.
  virtual bool ParseCommandLine(std::vector<std::string>& list);
  virtual void Message(const std::string& text, int severity);
  virtual bool LoadProject(bool merge, bool askDocuments);
  virtual bool LoadSettings(bool fromRegistry, bool fromFile);
  // Raises ESettingsError for a settings file without the section "Current".
  virtual void ApplySettings(const TSettingsStore& reader);

  void EnsureState(uint8_t target);
  bool SaveSettings(bool toRegistry, bool toFile);
  // At exit: back to where the settings came from (the settings key when from nowhere).
  bool SaveSettingsWhereLoaded();
  void WriteSettings(TSettingsStore& writer);
  void SetDebugMode(bool on);
  void SetVerboseMode(bool on);
  // The log window's output, none when it is closed. The engine logs while the window is open
  // or debug or verbose mode is on.
  void SetLogWindow(TLogOutput* window);
  void ProcessCommandLine();
  void InstallAutostart();
  void UninstallAutostart();
  void OfferProjectDocuments();
  void CollectUsedAliases(TMidiAliasList& list) const;
  void AssignAliasesByName(bool report);
  // With `closeUnused` false the open ports that the project does not use stay open.
  bool OpenUsedPorts(bool ask, bool closeUnused = true);
  void RegisterPortAliases();

  // The program-wide error sink. Any thread: the message reaches Message on the main thread.
  void ReportError(const std::string& text);

  uint8_t State() const { return state_; }
  // None before CreateEngine and after Shutdown.
  TTransEngine* Engine() const { return engine_.get(); }
  TMidiManager& Ports() const;
  // None when the engine runs without timers.
  TTransTimerManager* Timers() const { return setup_.Timers; }
  bool DebugMode() const { return debugMode_; }
  bool VerboseMode() const { return verboseMode_; }
  const std::string& ProjectFile() const { return projectFile_; }
  // The project the next LoadProject loads (Open, recent files, the project of the last run).
  void SetProjectFile(std::string file) { projectFile_ = std::move(file); }
  const std::string& SettingsFile() const { return settings_.File(); }
  uint8_t SettingsSources() const { return settings_.Sources(); }
  // None after Shutdown.
  TCommandLineParams* CommandLine() const { return commandLine_.get(); }
  // The program was started by its autostart entry ("/start").
  bool StartedByAutostart() const { return startedByAutostart_; }

  // Messages are copied to the debug output channel.
  bool DebugOutput = true;
  TMessageHandler OnMessage;
  TSettingsReader OnLoadSettings;
  TSettingsWriter OnSaveSettings;
  TAliasesHandler OnUnassignedAliases;
  // Further aliases that the alias steps treat like the project's.
  TMidiAliasList ExtraAliases;

 private:
  // Passes the engine's log lines on to the log window while it is open and, in debug or
  // verbose mode, as messages: neither takes the other's lines away.
  class TLogFanOut final : public TLogOutput {
   public:
    explicit TLogFanOut(TKVHighLevel& owner) : owner_(owner) {}
    void LogLine(std::string_view line) override;

    TLogOutput* Window = nullptr;

   private:
    TKVHighLevel& owner_;
  };
  struct TErrorSink;

  struct TCommandLineSwitch;
  static const TCommandLineSwitch* FindSwitch(std::string_view name);
  // A settings or project file named on the command line: the next load's, or loaded now
  // when the program is past that step.
  void UseSettingsFile(const std::string& file);
  void UseProjectFile(const std::string& file, bool merge);
  void RouteLog();
  std::string AutostartFolder(bool machineWide) const;
  bool InstallAutostartIn(bool machineWide);
  // 1 removed, 0 not installed, -1 failed.
  int UninstallAutostartIn(bool machineWide);
  void VirtualPortCount(const std::string& name, const std::string& argument, bool atLeast,
                        bool interactive);
  // The aliases the project uses, with ExtraAliases.
  TMidiAliasList AliasesToBind() const;

  TKVHighLevelSetup setup_;
  uint8_t state_ = kCreated;
  std::unique_ptr<TTransEngine> engine_;
  bool debugMode_ = false;
  bool verboseMode_ = false;
  bool startedByAutostart_ = false;
  std::string projectFile_;
  TSettingsSession settings_;
  // Made once the MIDI manager exists.
  std::unique_ptr<TPortBinder> binder_;
  std::unique_ptr<TCommandLineParams> commandLine_;
  bool ownsPorts_ = false;
  std::unique_ptr<TVirtualBus> bus_;
  std::unique_ptr<TVirtualPortSource> virtualPorts_;
  TLogFanOut logOutput_{*this};
  std::shared_ptr<TErrorSink> errorSink_;
};

}  // namespace korvane
