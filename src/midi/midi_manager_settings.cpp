/*
 * Stores the wanted ports as numbered name and option keys, one section for each direction, and
 * turns them back into pending entries. Loading only finds or adds entries and marks them; it
 * opens no port itself.
 */
#include "base/section_store.h"
#include "midi/midi_manager.h"
#include "midi/midi_port_settings_keys.h"

namespace korvane {

void TMidiManager::LoadPortSettings(const TSectionStore& ini) {
  LoadEntries(inputs_, ini, true);
  LoadEntries(outputs_, ini, false);
}

void TMidiManager::SavePortSettings(TSectionStore& ini) const {
  SaveEntries(inputs_, ini, kMidiInSection);
  SaveEntries(outputs_, ini, kMidiOutSection);
}

template <class TEntryList>
void TMidiManager::LoadEntries(TEntryList& entries, const TSectionStore& ini, bool isInput) {
  const std::string_view section = isInput ? kMidiInSection : kMidiOutSection;
  // The virtual flag is the third option of an input and the only one of an output.
  const size_t virtualOption = isInput ? 2 : 0;
  for (int n = 0;; ++n) {
    const std::optional<std::string> name = ini.ReadString(section, PortNameKey(n));
    // The first missing name ends the list, so a name stored behind a gap in the numbers is not
    // read. SaveEntries therefore has to number without gaps.
    if (!name) break;
    const std::string options = ini.ReadString(section, PortOptionsKey(n)).value_or("");
    const bool isVirtual = options.size() > virtualOption && options[virtualOption] == 'T';
    const int index = FindOrAddEntry(*name, isInput, true, isVirtual);
    if (index < 0) continue;
    TMMMidiDev& entry = *entries.Get(static_cast<size_t>(index));
    entry.PendingOpen = true;
    entry.LoadOptions(options);
  }
}

template <class TEntryList>
void TMidiManager::SaveEntries(const TEntryList& entries, TSectionStore& ini,
                               std::string_view section) {
  int n = 0;
  for (size_t i = 0; i < entries.Count(); ++i) {
    const TMMMidiDev& entry = *entries.Get(i);
    // n advances only for entries that are written, so it can lag behind i.
    if (entry.PendingOpen || entry.GetPort().IsOpen()) entry.SaveEntry(ini, n++);
  }
  // Clears the tail of a longer earlier list: with five stored and three written now, n starts at
  // 3 and Name3 and Name4 go.
  for (; ini.ValueExists(section, PortNameKey(n)); ++n) {
    ini.DeleteKey(section, PortNameKey(n));
    ini.DeleteKey(section, PortOptionsKey(n));
  }
}

}  // namespace korvane
