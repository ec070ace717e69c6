#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shared_lock.h"
#include "engine/trans_msg.h"
#include "midi/midi_alias.h"

namespace korvane {

class TGlobalTranslateParams;
class TIniFile;
class TIniSection;
class TPresetHandler;

// A preset: an ordered list of translator entries, its name, its switches and its default
// ports. Only the main thread changes a preset; walks read it from any thread.
//
// The project holds its presets through shared pointers, and so does every execution waiting
// in the engine's queue: a preset deleted meanwhile stays valid until that execution has run.
class TTransList : public std::enable_shared_from_this<TTransList> {
 public:
  using TChangeHandler = std::function<void(TTransList&)>;

  TTransList() = default;
  virtual ~TTransList() = default;
  TTransList(const TTransList&) = delete;
  TTransList& operator=(const TTransList&) = delete;

  // The entries-list lock: reads take it shared, changes exclusive; a plain TTransList has
  // none. A walk holds it shared from its first Count to its last Get.
  virtual void Lock(bool /*exclusive*/) const {}
  virtual void Unlock(bool /*exclusive*/) const {}

  // Count and Get allocate nothing. Get gives none out of range; the entry stays valid while
  // the lock is held (or while a TEntryRef to it is).
  int Count() const;
  TTransMsg* Get(int index) const;
  // The same for a caller that holds the lock already (a walk): no locking per call. The
  // index must be in range.
  int CountLocked() const { return static_cast<int>(entries_.size()); }
  TTransMsg* GetLocked(int index) const { return entries_[index].get(); }

  // Returns the new index, or -1 (list unchanged) for a bad index or an entry without name.
  int Add(TEntryRef entry);
  int Insert(int index, TEntryRef entry);
  // Bad indexes, and a missing entry for Replace, change nothing.
  void Delete(int index);
  void Replace(int index, TEntryRef entry);
  void Move(int from, int to);
  // Removes every entry and both port lists.
  void Clear();
  // Becomes a copy of the source, with clones of its entries.
  void Assign(const TTransList& source);

  void SetName(std::string name);
  // Case-insensitive; letters are folded byte by byte (ASCII).
  bool NameEquals(std::string_view text) const;
  // Name, or "(unnamed)".
  std::string DisplayName() const;
  // Logs the change and, outside loading, tells the project's OnPresetActivation.
  void SetActive(bool active);
  void SetPresetSwitchIgnore(bool ignore);
  // A list counts as changed when it holds another set of aliases.
  void SetDefaultInPorts(const TMidiAliasList& ports);
  void SetDefaultOutPorts(const TMidiAliasList& ports);
  // Raises OnChange.
  void Changed();

  // One preset section of a project file of that version (preset_file.cpp); returns the number
  // of entries. Problems of single entries go to the callback with the preset's and the
  // entry's names; a damaged port list raises.
  int Load(const TIniSection& section, int version, const TErrorCallback& onError);
  // Replaces the section of that name by this preset; returns the number of entries written,
  // or -1 when writing failed.
  int Save(TIniFile& ini, std::string_view section) const;

  TPresetHandler* Project = nullptr;
  std::string Name;
  // Read by walks on any thread.
  std::atomic<bool> Active{false};
  // Raised after any change of the entries, the name, the switches or the ports.
  TChangeHandler OnChange;
  // For log lines; may be none.
  TGlobalTranslateParams* Context = nullptr;
  // Read by MIDI actions during walks; changed under the exclusive lock.
  TMidiAliasList DefaultInPorts;
  TMidiAliasList DefaultOutPorts;
  // "Always active": exclusive selection and next/previous leave the preset alone.
  bool PresetSwitchIgnore = false;

 private:
  bool InRange(int index) const { return index >= 0 && index < static_cast<int>(entries_.size()); }
  void SetPorts(TMidiAliasList& target, const TMidiAliasList& ports);

  std::vector<TEntryRef> entries_;
};

// The preset as the project keeps it: with the entries-list lock.
class TLockableTransList : public TTransList {
 public:
  void Lock(bool exclusive) const override { lock_.Lock(exclusive); }
  void Unlock(bool exclusive) const override { lock_.Unlock(exclusive); }

 private:
  mutable TSharedLock lock_;
};

// Holds a preset's entries-list lock for a scope.
class TTransListGuard {
 public:
  TTransListGuard(const TTransList& preset, bool exclusive)
      : preset_(preset), exclusive_(exclusive) {
    preset_.Lock(exclusive_);
  }
  ~TTransListGuard() { preset_.Unlock(exclusive_); }
  TTransListGuard(const TTransListGuard&) = delete;
  TTransListGuard& operator=(const TTransListGuard&) = delete;

 private:
  const TTransList& preset_;
  bool exclusive_;
};

}  // namespace korvane
