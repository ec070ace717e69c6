#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "midi/change_listeners.h"

namespace korvane {

class TSectionStore;

enum TAliasType : uint8_t {
  kAliasNone = 0,  // deleted
  kAliasMidiIn = 1,
  kAliasMidiOut = 2,
  kAliasSerial = 3,
};

// "None", "MIDI IN", "MIDI OUT", "Serial Port"; empty for other values.
std::string PortTypeName(int type);

// True when the name is not empty and holds no double quote.
bool IsValidAliasName(std::string_view name);

// A user-chosen name bound on this machine to one port entry of the MIDI manager. Aliases
// are owned by the alias manager and never freed while the program runs, so lists may keep
// plain pointers to them. The send paths read AliasType and PortIndex from other threads.
class TMidiAlias {
 public:
  TMidiAlias(std::string name, std::string device, uint8_t type)
      : Name(std::move(name)), Device(std::move(device)), AliasType(type) {}

  std::string Name;
  std::string Device;  // Name of the bound port entry; empty when unbound
  std::atomic<uint8_t> AliasType;
  std::atomic<int32_t> PortIndex{-1};
};

// A list of alias references; it does not own the aliases.
class TMidiAliasList {
 public:
  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TMidiAlias* Get(size_t index) const { return items_[index]; }
  const std::vector<TMidiAlias*>& Items() const { return items_; }

  void Clear() { items_.clear(); }
  void Add(TMidiAlias* alias) { items_.push_back(alias); }
  bool Contains(const TMidiAlias* alias) const;
  void AddUnique(TMidiAlias* alias);
  // Appends the other list's aliases, optionally skipping those already present.
  void Merge(const TMidiAliasList& other, bool skipPresent);
  // Becomes a copy of the source; none clears it.
  void CopyFrom(const TMidiAliasList* source);
  // Same aliases, ignoring order and repeats.
  bool SameSet(const TMidiAliasList& other) const;
  // Names joined with ", ".
  std::string AliasNamesText() const;
  // Whether any alias in the list resolves to that port entry.
  bool ContainsPort(int32_t portIndex) const;

 private:
  std::vector<TMidiAlias*> items_;
};

// "MIDA" form: reads at the 1-based position into the list, resolving names through the alias
// manager for `type` (creating missing aliases). Returns the characters read (0 when the text
// there is not "MIDA"). Raises EReadError("Wrong string format") on a damaged name.
size_t ReadAliasList(TMidiAliasList& list, std::string_view text, size_t position, uint8_t type);
// Text := "MIDA", the count of the list's aliases of `type`, then their counted names.
void WriteAliasList(const TMidiAliasList& list, uint8_t type, std::string& text);

// Owns every alias of the program; one instance, made and destroyed by the program
// (TProcessScoped) before the router and the MIDI manager and after them. Main thread only, except
// for the fields the send paths read. A deleted alias stays in the list with type 0 (and port index
// -1) so that references to it stay valid.
class TMidiAliasManager {
 public:
  using TListener = TChangeListeners<TMidiAliasManager>::TListener;

  // The process-wide one; raises std::logic_error while there is none.
  static TMidiAliasManager& Instance();
  TMidiAliasManager() = default;
  TMidiAliasManager(const TMidiAliasManager&) = delete;
  TMidiAliasManager& operator=(const TMidiAliasManager&) = delete;

  // Lookups by (name, type) ignore the case of the name and never match a deleted alias.
  int IndexOfAlias(std::string_view name, uint8_t type) const;
  TMidiAlias* FindOrCreateAlias(std::string_view name, uint8_t type, bool create);
  int AddAlias(std::string_view name, std::string_view device, uint8_t type);
  void DefineAlias(std::string_view name, uint8_t type, std::string_view device,
                   std::string_view newName);
  int SetAliasDevice(std::string_view name, std::string_view device, uint8_t type);
  void GetAliasesForDevice(std::string_view device, uint8_t type, TMidiAliasList& list) const;
  void DeleteAlias(int index);
  void ClearAliases();

  int AliasCount() const { return static_cast<int>(aliases_.size()); }
  TMidiAlias* Alias(int index) const;
  int CountOfType(uint8_t type) const;
  int IndexOf(const TMidiAlias* alias) const;

  void BeginUpdate() { listeners_.BeginUpdate(); }
  void EndUpdate() { listeners_.EndUpdate(*this); }
  // Returns a handle for RemoveChangeListener; removal frees the slot for reuse.
  int AddChangeListener(TListener listener) { return listeners_.Add(std::move(listener)); }
  void RemoveChangeListener(int handle) { listeners_.Remove(handle); }

  void LoadAliases(const TSectionStore& ini);
  void SaveAliases(TSectionStore& ini) const;

 private:
  void Notify() { listeners_.Notify(*this); }

  std::vector<std::unique_ptr<TMidiAlias>> aliases_;
  TChangeListeners<TMidiAliasManager> listeners_;
};

}  // namespace korvane
