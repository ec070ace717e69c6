#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "midi/midi_alias.h"
#include "midi/midi_port_base.h"

namespace korvane {

class TMidiManager;
class TSectionStore;

// One MIDI port of the manager, by name. Entries are never removed while the manager lives, so
// Index is a stable port identity. An entry owns the port object that currently represents it:
// a device port, or a placeholder while no device object is attached. Main thread, except where
// said.
class TMMMidiDev {
 public:
  TMMMidiDev(const TMMMidiDev&) = delete;
  TMMMidiDev& operator=(const TMMMidiDev&) = delete;
  virtual ~TMMMidiDev() = default;

  // Makes `port` (a placeholder carrying Name when none) this entry's port. An open old port
  // sets PendingOpen; it is closed and handed to the manager, which keeps it until it is
  // destroyed, because a send on another thread may still hold it.
  void AttachPort(std::unique_ptr<TMidiDeviceBase> port);
  // Aliases := the aliases of this entry's direction whose device is this entry.
  void BindAliases();
  // Takes the "Options"N text of this entry's settings; the virtual flag in it chose the entry.
  virtual void LoadOptions(std::string_view /*options*/) {}
  // Writes "Name"N and "Options"N of this entry's section.
  virtual void SaveEntry(TSectionStore& ini, int n) const = 0;
  TMidiDeviceBase& GetPort() const { return *port_; }
  virtual bool IsInputEntry() const = 0;
  // "MIDI.in" or "MIDI.out".
  std::string_view Section() const;

  const int32_t Index;
  // The display name of the port when the entry was made: the identity settings and aliases use.
  const std::string Name;
  // The port should be open; it opens as soon as its device is present.
  bool PendingOpen = false;
  // The device exists. Any thread.
  std::atomic<bool> Present{false};
  // Found by the rescan in progress.
  bool Seen = false;
  TMidiAliasList Aliases;
  const bool IsVirtual;
  // Message of the last failed open.
  std::string LastError;

 protected:
  TMMMidiDev(TMidiManager& manager, bool isVirtual, std::string name, int32_t index)
      : Index(index), Name(std::move(name)), IsVirtual(isVirtual), manager_(manager) {}

  virtual std::unique_ptr<TMidiDeviceBase> MakePlaceholder() const = 0;
  // Fits a new port to this entry; `old` is the port it replaces, if any.
  virtual void Prepare(TMidiDeviceBase& port, const TMidiDeviceBase* old) = 0;
  // After the port changed.
  virtual void Published() {}

  TMidiManager& manager_;
  std::unique_ptr<TMidiDeviceBase> port_;
};

// A MIDI IN entry. Its port delivers to the manager's input handlers; its receive settings
// stay with the entry when the port object is replaced.
class TMMMidiIn final : public TMMMidiDev {
 public:
  TMMMidiIn(TMidiManager& manager, bool isVirtual, std::string name, int32_t index);

  TMidiInputBase& Port() const { return static_cast<TMidiInputBase&>(*port_); }
  bool IsInputEntry() const override { return true; }
  // Three characters "T" or "F": receive Active Sensing, receive Timing Clock, virtual.
  void LoadOptions(std::string_view options) override;
  void SaveEntry(TSectionStore& ini, int n) const override;

 private:
  std::unique_ptr<TMidiDeviceBase> MakePlaceholder() const override;
  void Prepare(TMidiDeviceBase& port, const TMidiDeviceBase* old) override;
};

// A MIDI OUT entry. Any thread may send through SendPort.
class TMMMidiOut final : public TMMMidiDev {
 public:
  TMMMidiOut(TMidiManager& manager, bool isVirtual, std::string name, int32_t index);

  TMidiOutputBase& Port() const { return static_cast<TMidiOutputBase&>(*port_); }
  // Any thread. The current port; one that this entry has replaced stays valid (and closed)
  // until the manager is destroyed.
  TMidiOutputBase* SendPort() const { return sendPort_.load(std::memory_order_acquire); }
  bool IsInputEntry() const override { return false; }
  // Its options are one character "T" or "F": virtual.
  void SaveEntry(TSectionStore& ini, int n) const override;

 private:
  std::unique_ptr<TMidiDeviceBase> MakePlaceholder() const override;
  void Prepare(TMidiDeviceBase&, const TMidiDeviceBase*) override {}
  void Published() override;

  std::atomic<TMidiOutputBase*> sendPort_{nullptr};
};

}  // namespace korvane
