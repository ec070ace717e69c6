/*
 * Edits and reads a preset's entry list and reports changes through OnChange. Edits of entries and
 * ports run in two stages: the lists change under the exclusive entries lock, then displaced
 * entries are released and Changed runs with that lock already given back. The name and switch
 * setters do nothing when the value stays the same, and otherwise report without taking the lock.
 * Switching a preset on or off also reaches the log and the project's activation handler.
 */
#include "engine/trans_list.h"

#include <utility>

#include "base/text_helpers.h"
#include "engine/move_element.h"
#include "engine/preset_handler.h"
#include "engine/translate_params.h"

namespace korvane {

int TTransList::Count() const {
  TTransListGuard guard(*this, false);
  return static_cast<int>(entries_.size());
}

TTransMsg* TTransList::Get(int index) const {
  TTransListGuard guard(*this, false);
  return InRange(index) ? entries_[index].get() : nullptr;
}

// Count and Insert lock separately, so the append position holds only because a single thread
// makes the changes.
int TTransList::Add(TEntryRef entry) {
  return Insert(Count(), std::move(entry));
}

int TTransList::Insert(int index, TEntryRef entry) {
  if (!entry || entry->Name.empty()) return -1;
  {
    TTransListGuard guard(*this, true);
    // The size itself is a valid index and appends: with 3 entries, 0 to 3 are accepted and 4
    // gives -1.
    if (index < 0 || index > static_cast<int>(entries_.size())) return -1;
    entries_.insert(entries_.begin() + index, std::move(entry));
  }
  Changed();
  return index;
}

void TTransList::Delete(int index) {
  // Takes over the list's reference, so that an entry destroyed here is destroyed after the lock
  // is released and holds up no walk.
  TEntryRef removed;
  {
    TTransListGuard guard(*this, true);
    if (!InRange(index)) return;
    removed = std::move(entries_[index]);
    entries_.erase(entries_.begin() + index);
  }
  removed.reset();
  Changed();
}

void TTransList::Replace(int index, TEntryRef entry) {
  if (!entry) return;
  {
    TTransListGuard guard(*this, true);
    if (!InRange(index)) return;
    // The parameter leaves with the old entry, which is then released outside the lock.
    std::swap(entries_[index], entry);
  }
  entry.reset();
  Changed();
}

void TTransList::Move(int from, int to) {
  {
    TTransListGuard guard(*this, true);
    if (!InRange(from) || !InRange(to) || from == to) return;
    MoveElement(entries_, from, to);
  }
  Changed();
}

void TTransList::Clear() {
  std::vector<TEntryRef> removed;
  {
    TTransListGuard guard(*this, true);
    removed.swap(entries_);
    DefaultInPorts.Clear();
    DefaultOutPorts.Clear();
  }
  removed.clear();
  Changed();
}

void TTransList::Assign(const TTransList& source) {
  if (&source == this) return;
  // Clones are made under the source's shared lock and swapped in under this preset's exclusive
  // one. The two are not held together, so two presets need no lock order between them.
  std::vector<TEntryRef> copies;
  TMidiAliasList inPorts;
  TMidiAliasList outPorts;
  {
    TTransListGuard guard(source, false);
    copies.reserve(source.entries_.size());
    for (const TEntryRef& entry : source.entries_)
      copies.push_back(entry->Clone());
    inPorts = source.DefaultInPorts;
    outPorts = source.DefaultOutPorts;
  }
  {
    TTransListGuard guard(*this, true);
    entries_.swap(copies);
    DefaultInPorts = std::move(inPorts);
    DefaultOutPorts = std::move(outPorts);
  }
  copies.clear();
  Name = source.Name;
  // Set directly, not through SetActive, so a copy causes no log line and no OnPresetActivation.
  Active = source.Active.load();
  PresetSwitchIgnore = source.PresetSwitchIgnore;
  Context = source.Context;
  Project = source.Project;
  // From here on Changed calls the source's handler, not the one this preset had before.
  OnChange = source.OnChange;
  Changed();
  // Switched on or given ports: reported as a change of its own, as the setters would.
  if (Active || !DefaultInPorts.Empty() || !DefaultOutPorts.Empty()) Changed();
}

void TTransList::SetName(std::string name) {
  if (name == Name) return;
  Name = std::move(name);
  Changed();
}

bool TTransList::NameEquals(std::string_view text) const {
  return SameText(Name, text);
}

std::string TTransList::DisplayName() const {
  return Name.empty() ? "(unnamed)" : Name;
}

void TTransList::SetActive(bool active) {
  // The exchange stores the flag and yields the old value in one step; a repeated call reports
  // nothing.
  if (Active.exchange(active) == active) return;
  Changed();
  if (Context != nullptr && Context->IsLogging()) {
    Context->Log((active ? "Activated preset: " : "Deactivated preset: ") + DisplayName());
  }
  if (Project != nullptr && !Project->Loading && Project->OnPresetActivation) {
    Project->OnPresetActivation(*this, Project->IndexOf(this));
  }
}

void TTransList::SetPresetSwitchIgnore(bool ignore) {
  if (ignore == PresetSwitchIgnore) return;
  PresetSwitchIgnore = ignore;
  Changed();
}

void TTransList::SetDefaultInPorts(const TMidiAliasList& ports) {
  SetPorts(DefaultInPorts, ports);
}

void TTransList::SetDefaultOutPorts(const TMidiAliasList& ports) {
  SetPorts(DefaultOutPorts, ports);
}

void TTransList::SetPorts(TMidiAliasList& target, const TMidiAliasList& ports) {
  if (target.SameSet(ports)) return;
  {
    TTransListGuard guard(*this, true);
    target.CopyFrom(&ports);
  }
  Changed();
}

void TTransList::Changed() {
  if (OnChange) OnChange(*this);
}

}  // namespace korvane
