#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "midi/append_only_list.h"
#include "midi/change_listeners.h"
#include "midi/midi_manager_entry.h"
#include "midi/midi_send_target.h"
#include "midi/midi_thru_lists.h"
#include "platform/midi_system.h"
#include "platform/one_shot_timer.h"

namespace korvane {

class TSectionStore;
class TVirtualPortSource;

// What the MIDI manager runs with beside the system.
struct TMidiManagerSetup {
  // Runs the delayed rescan; none: no delayed rescan.
  std::unique_ptr<TOneShotTimer> RescanTimer;
  // Lists this program's virtual ports; none: there are none.
  TVirtualPortSource* VirtualPorts = nullptr;
  // Selects this program's virtual ports.
  std::string VirtualOwner;
};

// Owns every MIDI port of the program: one list of MIDI IN entries and one of MIDI OUT entries,
// reconciled with the system's devices by Rescan. It opens and closes ports, keeps the wanted
// ports in the settings, resolves port aliases to entries, and connects incoming MIDI to the
// engine's hooks and to MIDI Thru.
//
// Threads. Everything runs on the main thread except:
// - the sends (SendTo..., SendShort/SendLong): any thread, concurrently, also while the main
//   thread opens, closes, rebinds or replaces ports. They take no lock, allocate nothing and
//   never wait: a send to a port that is closed or being closed gives false. Entries live as
//   long as the manager, a replaced port stays alive (closed) until the manager is destroyed,
//   and an output's connection is freed only after the sends in progress have left it.
// - incoming MIDI: the hooks and MIDI Thru run on the MIDI input thread of the port. The hooks
//   may be replaced at any time (a message in progress finishes with the ones it started
//   with), so whatever they call must stay alive until every input port is closed.
class TMidiManager final : public TMidiSendTarget {
 public:
  // MIDI input thread. The engine sets `handled`, and sets `swallow` when the message must
  // not reach MIDI Thru. Must not allocate or wait for the main thread.
  using TMidiInHook =
      std::function<void(int32_t port, uint32_t message, bool& handled, bool& swallow)>;
  using TSysexInHook = std::function<void(int32_t port, const uint8_t* data, int32_t length,
                                          bool& handled, bool& swallow)>;
  // MIDI input thread: a MIDI Thru send went out.
  using TThruSentHook = std::function<void(TMidiManager& sender)>;
  // Main thread.
  using TLogHandler =
      std::function<void(int32_t entryIndex, bool isInput, const std::string& text)>;
  // Main thread; entryIndex is -1 when the index itself was wrong.
  using TPortErrorHandler = std::function<void(int32_t entryIndex, const std::string& text)>;
  using TListener = TChangeListeners<TMidiManager>::TListener;

  // Most entries a list holds; FindOrAddEntry gives -1 beyond.
  static constexpr size_t kMaxEntries = 4096;
  // The delayed rescan after a device change.
  static constexpr uint32_t kRescanDelayMs = 10000;

  // Makes the first device scan. `system` (and the virtual port source) must outlive the
  // manager.
  explicit TMidiManager(TMidiSystem& system, TMidiManagerSetup setup = {});
  ~TMidiManager() override;
  TMidiManager(const TMidiManager&) = delete;
  TMidiManager& operator=(const TMidiManager&) = delete;

  // The program's manager. CreateInstance makes it (once) over the back end the application
  // chose and keeps the system with it; Instance raises std::logic_error before that.
  static TMidiManager& CreateInstance(std::unique_ptr<TMidiSystem> system, TMidiManagerSetup setup);
  static TMidiManager& Instance();
  static bool HasInstance();
  // Frees the manager and its system; call it after the engine is gone.
  static void DestroyInstance();

  TMidiSystem& System() const { return system_; }

  // Lists the devices again and reconciles the entries with them: new devices get entries,
  // unplugged ones are closed and marked pending, returning ones reopen. Unless `force`, the
  // entries are reconciled only where a listing changed. With `startTimer`, another forced
  // rescan follows after kRescanDelayMs.
  void Rescan(bool force, bool startTimer);
  // For the devices-changed notice of the system, posted to the main thread.
  void DevicesChanged() { Rescan(false, true); }
  bool Scanned() const { return scanned_; }

  int GetPortCount(bool isInput);
  // Any thread; none for an index out of range.
  TMMMidiDev* GetEntry(int index, bool isInput) const;
  TMMMidiIn* GetInput(int index) const;
  TMMMidiOut* GetOutput(int index) const;
  // The first entry of that name (without case) and kind, or of a virtual entry whose port
  // displays that name; with `create` a new entry when there is none and the name is not empty.
  // -1 otherwise.
  int FindOrAddEntry(std::string_view name, bool isInput, bool create, bool isVirtual);
  // The first entry of that name, without case; -1 when none.
  int FindEntry(std::string_view name, bool isInput) const;

  // With `raise` false, failures go to OnPortError and LastError; otherwise they are raised.
  void OpenPort(int index, bool isInput, bool raise);
  void ClosePort(int index, bool isInput, bool raise);
  void CloseAllPorts();

  // Any thread. True when at least one port took the message.
  bool SendToAllOutputs(uint32_t message);
  bool SendLongToAllOutputs(const uint8_t* data, int32_t length);
  // To the output entries that the list's MIDI OUT aliases resolve to.
  bool SendToAliases(const TMidiAliasList& aliases, uint32_t message);
  bool SendLongToAliases(const TMidiAliasList& aliases, const uint8_t* data, int32_t length);
  bool SendShort(const TMidiAliasList* aliases, uint32_t message) override;
  bool SendLong(const TMidiAliasList* aliases, const uint8_t* data, size_t length) override;

  // Binds the MIDI IN and MIDI OUT aliases to the entries named by their devices, then
  // rebuilds the thru lists. A send that runs meanwhile sees each alias's old or new entry.
  void ResolveAliases();
  // Every input entry's MIDI Thru outputs := the router's output aliases for it.
  void UpdateThruLists();
  // Main thread: the output aliases that receive the MIDI Thru of an input entry.
  TMidiAliasList ThruAliases(int inputIndex) const;

  const std::string& VirtualOwner() const { return virtualOwner_; }
  void SetVirtualOwner(std::string_view owner);

  // "MIDI.in" and "MIDI.out": the wanted ports become pending (they open at the next rescan).
  void LoadPortSettings(const TSectionStore& ini);
  // Writes the ports that are open or pending.
  void SavePortSettings(TSectionStore& ini) const;

  // Copied into the ports attached from now on: whether opening runs the feedback test.
  bool CheckFeedback() const { return checkFeedback_; }
  void SetCheckFeedback(bool on) { checkFeedback_ = on; }

  void SetOnMidiIn(TMidiInHook hook);
  void SetOnSysexIn(TSysexInHook hook);
  void SetOnThruSent(TThruSentHook hook);
  TLogHandler OnLog;
  TPortErrorHandler OnPortError;

  // Notified after a rescan that changed entries. Returns a handle for RemoveChangeListener.
  int AddChangeListener(TListener listener) { return listeners_.Add(std::move(listener)); }
  void RemoveChangeListener(int handle) { listeners_.Remove(handle); }

 private:
  friend class TMMMidiDev;
  friend class TMMMidiIn;

  struct THooks {
    TMidiInHook MidiIn;
    TSysexInHook SysexIn;
    TThruSentHook ThruSent;
  };

  // MIDI input thread.
  void MidiShortIn(TMidiInputBase& sender, uint32_t message, bool& handled);
  void MidiLongIn(TMidiInputBase& sender, const uint8_t* data, int32_t length, bool& handled);
  template <class TRunHook, class TForward>
  void Receive(int32_t index, bool& handled, TRunHook runHook, TForward forward);
  const THooks& Hooks() const { return *hooks_.load(std::memory_order_acquire); }
  void PublishHooks(const std::function<void(THooks&)>& change);

  // Entry support.
  void ConnectInput(TMidiInputBase& port);
  void RetirePort(std::unique_ptr<TMidiDeviceBase> port) {
    retiredPorts_.push_back(std::move(port));
  }

  template <class TEntryList, class TDeviceList>
  void Reconcile(TEntryList& entries, TDeviceList& devices, bool isInput, bool virtualPass,
                 bool force, std::vector<std::string>& lastNames,
                 const std::vector<std::string>& skipNames, bool& changed);
  template <class TEntryList>
  void CloseLostPorts(TEntryList& entries, bool isInput);
  template <class TEntryList>
  void SettleEntries(TEntryList& entries, bool isInput, bool& changed);
  template <class TEntryList>
  void LoadEntries(TEntryList& entries, const TSectionStore& ini, bool isInput);
  template <class TEntryList>
  static void SaveEntries(const TEntryList& entries, TSectionStore& ini, std::string_view section);

  void ReportError(int32_t index, bool isInput, bool raise, const std::string& text);
  // The entry, or none after reporting the index as illegal.
  TMMMidiDev* EntryOrReport(int index, bool isInput, bool raise);
  void Log(int32_t index, bool isInput, const std::string& text) const;

  TMidiSystem& system_;
  std::unique_ptr<TOneShotTimer> rescanTimer_;
  TVirtualPortSource* virtualPorts_;
  std::string virtualOwner_;

  // Read by the MIDI input threads; every version stays until the manager is destroyed.
  std::atomic<const THooks*> hooks_{nullptr};
  std::vector<std::unique_ptr<THooks>> hookVersions_;
  TMidiThruLists thru_;
  // Ports that entries replaced; sends may still hold them.
  std::vector<std::unique_ptr<TMidiDeviceBase>> retiredPorts_;

  TAppendOnlyList<TMMMidiIn, kMaxEntries> inputs_;
  TAppendOnlyList<TMMMidiOut, kMaxEntries> outputs_;
  // The display names of the last reconciled listing, per pass (virtual, system) and direction.
  std::array<std::array<std::vector<std::string>, 2>, 2> lastNames_;

  TChangeListeners<TMidiManager> listeners_;
  int aliasListener_ = -1;
  int routerListener_ = -1;
  bool scanned_ = false;
  // The rescan opens pending ports: an open that fails as the last one did is not reported.
  bool retrying_ = false;
  bool checkFeedback_ = false;
};

}  // namespace korvane
