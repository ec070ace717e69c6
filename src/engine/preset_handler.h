#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/trans_list.h"
#include "engine/trans_msg.h"
#include "midi/midi_alias.h"

namespace korvane {

class TGlobalTranslateParams;
class TIniFile;

struct TTimerName {
  std::string Name;
  int32_t Id = 0;
  bool operator==(const TTimerName&) const = default;
};

// The project: an ordered list of presets, its properties and default ports, preset
// switching and the change notifications the GUI and the engine listen to.
//
// Changes of the preset list run between LockProject and UnlockProject, so that a walk that
// holds the project lock never sees a list in the middle of a change nor a destroyed preset.
// Count and Get take no lock: call them from the main thread or under the project lock.
// Notifications are raised on the thread that made the change and are held back while
// UpdateCount() > 0.
class TPresetHandler {
 public:
  using TCallback = std::function<void()>;
  // Any thread: the thread that switched the preset. Index -1: no longer in the project.
  using TActivationHandler = std::function<void(TTransList& preset, int index)>;
  using TNotifyHandler = std::function<void(TPresetHandler&)>;
  // Preset none: the selection of an always-active preset has been cleared.
  using TPresetNotifyHandler = std::function<void(TPresetHandler&, TTransList* preset)>;

  // The engine's callbacks; each may be empty.
  struct TEngineCallbacks {
    TCallback LockProject;
    TCallback UnlockProject;
    TActivationHandler OnPresetActivation;
    TCallback OnProjectStarted;
  };

  TPresetHandler(TGlobalTranslateParams& context, TEngineCallbacks callbacks);
  ~TPresetHandler();
  TPresetHandler(const TPresetHandler&) = delete;
  TPresetHandler& operator=(const TPresetHandler&) = delete;

  int Count() const { return static_cast<int>(presets_.size()); }
  // None out of range.
  TTransList* Get(int index) const;
  int IndexOf(const TTransList* preset) const;
  // The first preset whose name equals case-insensitively (ASCII folding), else -1.
  int FindPreset(std::string_view name) const;

  // Appends a new preset wired to this project.
  TTransList& NewPreset();
  // A preset wired to this project but not in it, to be filled without the project lock (a
  // load appends it afterwards).
  std::shared_ptr<TTransList> MakeUnpublishedPreset();
  // False when a preset of that name exists.
  bool AddPreset(const std::string& name);
  TTransList* AddCopyOfPreset(const TTransList& source);
  bool DeletePreset(int index);
  // Both indexes are clamped into the list; false when nothing moved.
  bool MovePreset(int from, int to, bool notify);

  // Activates the preset at `index` and deactivates every other switchable preset; -1 selects
  // none. Another index out of range leaves every switchable preset inactive and fails.
  bool SelectPreset(int index, const TErrorCallback& onError);
  bool SelectPresetByName(std::string_view name, const TErrorCallback& onError);
  // Select the switchable preset after (before) the first (last) active one, cyclically.
  void NextPreset();
  void PreviousPreset();
  // The preset change action's commands: 0 next, 1 previous, 2 select by name, 3 select by
  // index, 4/5 activate by name/index, 6/7 deactivate by name/index.
  void PresetCommand(int kind, int index, const std::string& name);

  void SetAuthor(std::string text);
  void SetAuthorContact(std::string text);
  void SetComments(std::string text);
  void SetFileName(std::string fileName);
  void SetDefaultInPorts(const TMidiAliasList& ports);
  void SetDefaultOutPorts(const TMidiAliasList& ports);
  // Both project port lists set, or else both lists of every preset.
  bool HasDefaultPorts() const;

  // Closes the project: presets deactivated and destroyed, properties and ports cleared.
  void Clear();
  // After a load: timers stopped, globals zeroed, OnProjectStarted, then OnPresetActivation
  // for every active preset in order.
  void Start();
  // By display name, byte by byte.
  void SortPresets();

  // The project file (project_file_load.cpp, project_file_save.cpp). LoadFromFile raises
  // EFileError for a file that is missing or cannot be read, else returns Load's result.
  bool LoadFromFile(const std::string& fileName, bool startAfterLoad, bool merge,
                    const TErrorCallback& onError);
  // Replaces the project by the file's (or, merging, appends its presets and takes its MIDI
  // routes). False when an error ended the load early; the presets read so far stay. Problems
  // of single entries go to the callback without ending the load. The file is read and parsed
  // without the project lock, while walks go on in the project as it was; the result replaces
  // it in one short hold of the lock.
  bool Load(const TIniFile& ini, const std::string& fileName, bool startAfterLoad, bool merge,
            const TErrorCallback& onError);
  // Writes the whole project into the INI file; a preset that could not be written is
  // reported through the callback. Raises std::invalid_argument for a project property that
  // an INI line cannot hold.
  void Save(TIniFile& ini, const TErrorCallback& onError) const;
  // Save into the file, which then becomes the project's; raises EFileError when the file
  // cannot be written (it then keeps its old content).
  void SaveToFile(const std::string& fileName, const TErrorCallback& onError);

  void BeginUpdate() { ++updateCount_; }
  // The last one raises OnProjectChanged and OnPresetListChanged.
  void EndUpdate();
  int UpdateCount() const { return updateCount_.load(); }

  // Names given to timer actions; a name is kept once per id, empty names not at all.
  void AddTimerName(std::string_view name, int32_t id);
  std::vector<TTimerName> GetTimerNames() const { return timerNames_; }

  // Further listeners of this project, called after the GUI's handler by the notifications
  // that concern the presets. AddChangeListener returns the handle to remove it by.
  int AddChangeListener(TNotifyHandler listener);
  void RemoveChangeListener(int handle);

  TGlobalTranslateParams& Context;
  TCallback LockProject;
  TCallback UnlockProject;
  TActivationHandler OnPresetActivation;
  TCallback OnProjectStarted;
  // Stops and removes every running timer; set by whoever runs the timers.
  TCallback StopTimers;

  // Main thread.
  TNotifyHandler OnProjectChanged;
  TNotifyHandler OnPresetListChanged;
  TPresetNotifyHandler OnPresetChanged;

  std::string FileName;
  std::string Author;
  std::string AuthorContact;
  std::string Comments;
  // Read by MIDI actions during walks; changed under the project lock.
  TMidiAliasList DefaultInPorts;
  TMidiAliasList DefaultOutPorts;
  // The last exclusive selection chose an always-active preset.
  bool SelectedAlwaysActive = false;
  // Set while a project file is read: no OnPresetActivation.
  bool Loading = false;

 private:
  void Wire(TTransList& preset);
  // Appends presets made by MakeUnpublishedPreset.
  void Publish(std::vector<std::shared_ptr<TTransList>> presets);
  // Clear's part under the project lock: the presets deactivated and handed back, for the
  // caller to destroy after the lock.
  std::vector<std::shared_ptr<TTransList>> DetachAll();

  void SwitchPreset(int step);
  void SetProperty(std::string& field, std::string text);
  void SetPorts(TMidiAliasList& target, const TMidiAliasList& ports);
  void NotifyProjectChanged(bool listeners);
  void NotifyPresetListChanged();
  void NotifyPresetChanged(TTransList* preset);
  void CallListeners();

  // Shared with the executions queued for them (see TTransList).
  std::vector<std::shared_ptr<TTransList>> presets_;
  std::vector<TTimerName> timerNames_;
  // Read by the threads that switch presets, to hold back their notifications.
  std::atomic<int> updateCount_{0};
  int routerListener_ = -1;
  int timerNameHook_ = -1;
  std::mutex listenersLock_;
  std::vector<TNotifyHandler> listeners_;
};

}  // namespace korvane
