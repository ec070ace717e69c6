#include <exception>
#include <string>
#include <string_view>

#include "engine/always_active_name.h"
#include "engine/ini_file.h"
#include "engine/loading_error_handler.h"
#include "engine/project_file_keys.h"
#include "engine/trans_list.h"

namespace korvane {

namespace {

std::string_view TextOf(const TIniSection& section, std::string_view key, int n) {
  const std::string* value = section.Find(IndexedKey(key, n));
  return value != nullptr ? std::string_view(*value) : std::string_view();
}

// Files before version 1 kept the stop and thru flags in keys of their own, which win over
// the options text.
void ReadLegacyFlags(const TIniSection& section, int n, TTransMsg& entry) {
  if (const std::string* value = section.Find(IndexedKey("OutputOriginal", n)))
    entry.OutputOriginal = ReadFileBool(value);
  if (const std::string* value = section.Find(IndexedKey("Stop", n)))
    entry.Stop = ReadFileBool(value);
}

// Entries with nothing in them (IsEmpty) are not stored, judged by what would be written: an
// unrecognised action still holds text (an action of a newer version, say) that a save must
// not lose, while an action that writes no text (a keystroke action without keys) would read
// back as nothing.
bool WorthStoring(const TTransMsg& entry) {
  return !entry.GetIncomingText().empty() || !entry.GetOutgoingText().empty() || entry.HasRules() ||
         !entry.ExtraOptions.empty();
}

}  // namespace

int TTransList::Load(const TIniSection& section, int version, const TErrorCallback& onError) {
  TTransListGuard guard(*this, true);
  TLoadingTransListErrorHandler handler(onError);
  Clear();
  // A missing key keeps the name: legacy presets are named after their section beforehand.
  if (const std::string* name = section.Find("Name")) SetName(*name);
  bool ignore = ReadFileBool(section.Find("PresetSwitchIgnore"));
  if (version <= 1 && !ignore) ignore = IsAlwaysActiveName(Name);
  SetPresetSwitchIgnore(ignore);
  if (const std::string* ports = section.Find(kDefaultInPortsKey))
    SetDefaultInPorts(ReadPortList(*ports, kAliasMidiIn));
  if (const std::string* ports = section.Find(kDefaultOutPortsKey))
    SetDefaultOutPorts(ReadPortList(*ports, kAliasMidiOut));

  handler.SetPresetName(DisplayName());
  for (int n = 0;; ++n) {
    const std::string* name = section.Find(IndexedKey("Name", n));
    if (name == nullptr || name->empty()) break;
    handler.SetEntryName(*name);
    try {
      TEntryRef entry =
          TEntryRef::Make(TextOf(section, "Incoming", n), handler.Callback(),
                          TextOf(section, "Options", n), TextOf(section, "Outgoing", n));
      entry->Name = *name;
      if (version < 1) ReadLegacyFlags(section, n, *entry);
      Add(std::move(entry));
    } catch (const std::exception& error) {
      if (handler.Callback()) handler.Callback()(error.what());
    }
  }
  SetActive(ReadFileBool(section.Find("Active")));
  return Count();
}

int TTransList::Save(TIniFile& ini, std::string_view sectionName) const {
  TTransListGuard guard(*this, false);
  try {
    ini.EraseSection(sectionName);
    TIniSection& section = ini.AddSection(sectionName);
    section.Write("Name", Name);
    section.Write("Active", FileBoolText(Active));
    section.Write("PresetSwitchIgnore", FileBoolText(PresetSwitchIgnore));
    if (!DefaultInPorts.Empty())
      section.Write(kDefaultInPortsKey, PortListText(DefaultInPorts, kAliasMidiIn));
    if (!DefaultOutPorts.Empty())
      section.Write(kDefaultOutPortsKey, PortListText(DefaultOutPorts, kAliasMidiOut));
    int n = 0;
    for (const TEntryRef& entry : entries_) {
      if (!WorthStoring(*entry)) continue;
      section.Write(IndexedKey("Name", n), entry->Name);
      section.Write(IndexedKey("Incoming", n), entry->GetIncomingText());
      section.Write(IndexedKey("Outgoing", n), entry->GetOutgoingText());
      section.Write(IndexedKey("Options", n), entry->GetOptionsText());
      ++n;
    }
    return n;
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace korvane
