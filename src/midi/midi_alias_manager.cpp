/*
 * Keeps the aliases in one vector that is searched linearly and never shrinks: deletion only marks
 * an entry, so indices and pointers handed out earlier stay usable. Edits that change something
 * end in Notify, except that FindOrCreateAlias adds silently. Loading retires the present entries
 * and appends new ones; saving writes the live entries under consecutive numbers, the form that
 * loading expects.
 */
#include <string>

#include "base/process_instance.h"
#include "base/section_store.h"
#include "base/text_helpers.h"
#include "midi/midi_alias.h"

namespace korvane {

namespace {

constexpr std::string_view kAliasSection = "MIDI.alias";

std::string NameKey(int n) {
  return "Name" + std::to_string(n);
}

std::string DeviceKey(int n) {
  return "Device" + std::to_string(n);
}

// "<type>:<device>"; anything else gives a deleted, unbound alias.
std::pair<uint8_t, std::string> ParseDeviceValue(std::string_view value) {
  // Split at the first colon: "2:A:B" gives type 2 and device "A:B", while "4:A" and ":A" give the
  // deleted form.
  const size_t colon = value.find(':');
  if (colon == std::string_view::npos || colon == 0) return {kAliasNone, {}};
  const int type = ParseDecimal<int>(value.substr(0, colon)).value_or(-1);
  if (type < kAliasNone || type > kAliasSerial) return {kAliasNone, {}};
  return {static_cast<uint8_t>(type), std::string(value.substr(colon + 1))};
}

// A deleted alias must not keep resolving to its old port: the resolution only resets live ones.
bool MarkDeleted(TMidiAlias& alias) {
  // False tells the callers that nothing changed, so deleting twice notifies once.
  if (alias.AliasType == kAliasNone) return false;
  alias.AliasType = kAliasNone;
  alias.PortIndex = -1;
  return true;
}

}  // namespace

TMidiAliasManager& TMidiAliasManager::Instance() {
  return ProcessInstanceOf<TMidiAliasManager>("The alias manager");
}

int TMidiAliasManager::IndexOfAlias(std::string_view name, uint8_t type) const {
  // Deleted entries carry this type too, so searching for it could return one of them.
  if (type == kAliasNone) return -1;
  for (size_t i = 0; i < aliases_.size(); ++i) {
    if (aliases_[i]->AliasType == type && SameText(aliases_[i]->Name, name)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

TMidiAlias* TMidiAliasManager::FindOrCreateAlias(std::string_view name, uint8_t type, bool create) {
  const int index = IndexOfAlias(name, type);
  if (index >= 0) return aliases_[static_cast<size_t>(index)].get();
  if (!create) return nullptr;
  // No Notify here, unlike AddAlias; ReadAliasList creates its missing aliases this way.
  return aliases_.emplace_back(std::make_unique<TMidiAlias>(std::string(name), "", type)).get();
}

int TMidiAliasManager::AddAlias(std::string_view name, std::string_view device, uint8_t type) {
  aliases_.push_back(std::make_unique<TMidiAlias>(std::string(name), std::string(device), type));
  Notify();
  return AliasCount() - 1;
}

void TMidiAliasManager::DefineAlias(std::string_view name, uint8_t type, std::string_view device,
                                    std::string_view newName) {
  const int index = IndexOfAlias(name, type);
  if (index < 0) {
    AddAlias(newName, device, type);
    return;
  }
  TMidiAlias& alias = *aliases_[static_cast<size_t>(index)];
  if (alias.Name != newName || alias.Device != device) {
    alias.Name = newName;
    alias.Device = device;
    Notify();
  }
}

int TMidiAliasManager::SetAliasDevice(std::string_view name, std::string_view device,
                                      uint8_t type) {
  const int index = IndexOfAlias(name, type);
  if (index < 0) return AddAlias(name, device, type);
  TMidiAlias& alias = *aliases_[static_cast<size_t>(index)];
  // Compared without case, whereas DefineAlias compares exactly: "synth" over "Synth" keeps the
  // stored spelling and notifies nobody.
  if (!SameText(alias.Device, device)) {
    alias.Device = device;
    Notify();
  }
  return index;
}

void TMidiAliasManager::GetAliasesForDevice(std::string_view device, uint8_t type,
                                            TMidiAliasList& list) const {
  list.Clear();
  if (type == kAliasNone) return;
  for (const auto& alias : aliases_) {
    if (alias->AliasType == type && SameText(alias->Device, device)) list.Add(alias.get());
  }
}

void TMidiAliasManager::DeleteAlias(int index) {
  TMidiAlias* alias = Alias(index);
  if (alias != nullptr && MarkDeleted(*alias)) Notify();
}

void TMidiAliasManager::ClearAliases() {
  bool changed = false;
  for (const auto& alias : aliases_) {
    // MarkDeleted stands first because || would skip the call once changed is true, leaving later
    // aliases alive.
    changed = MarkDeleted(*alias) || changed;
  }
  if (changed) Notify();
}

TMidiAlias* TMidiAliasManager::Alias(int index) const {
  if (index < 0 || index >= AliasCount()) return nullptr;
  return aliases_[static_cast<size_t>(index)].get();
}

int TMidiAliasManager::CountOfType(uint8_t type) const {
  int count = 0;
  for (const auto& alias : aliases_) {
    if (alias->AliasType == type) ++count;
  }
  return count;
}

int TMidiAliasManager::IndexOf(const TMidiAlias* alias) const {
  for (size_t i = 0; i < aliases_.size(); ++i) {
    if (aliases_[i].get() == alias) return static_cast<int>(i);
  }
  return -1;
}

void TMidiAliasManager::LoadAliases(const TSectionStore& ini) {
  TUpdateScope<TMidiAliasManager> update(*this);
  // A loaded alias is a new object even under an old name, so pointers from before the load stay
  // with the deleted entry.
  ClearAliases();
  for (int n = 0;; ++n) {
    const std::optional<std::string> name = ini.ReadString(kAliasSection, NameKey(n));
    // The first missing name ends the list, whereas an empty one only skips its number.
    if (!name) break;
    if (name->empty()) continue;
    auto [type, device] =
        ParseDeviceValue(ini.ReadString(kAliasSection, DeviceKey(n)).value_or(std::string()));
    // Added directly, since AddAlias would call Notify for each entry. An unreadable device value
    // still adds an entry, but a deleted one that SaveAliases leaves out.
    aliases_.push_back(std::make_unique<TMidiAlias>(*name, std::move(device), type));
  }
  Notify();
}

void TMidiAliasManager::SaveAliases(TSectionStore& ini) const {
  int n = 0;
  for (const auto& alias : aliases_) {
    const uint8_t type = alias->AliasType;
    if (type == kAliasNone) continue;
    ini.WriteString(kAliasSection, NameKey(n), alias->Name);
    ini.WriteString(kAliasSection, DeviceKey(n), std::to_string(type) + ":" + alias->Device);
    // Advanced for live aliases only, as a gap in the numbers would end the next load early.
    ++n;
  }
  // Removes leftovers of a longer earlier save: three aliases over five old entries delete numbers
  // 3 and 4.
  for (; ini.ValueExists(kAliasSection, NameKey(n)); ++n) {
    ini.DeleteKey(kAliasSection, NameKey(n));
    ini.DeleteKey(kAliasSection, DeviceKey(n));
  }
}

}  // namespace korvane
