/*
 * Reads the back end choice from a settings store and falls back to Auto at every stage: a missing
 * value, an unknown name, or a store that fails with ESettingsError.
 */
#include "app/midi_backend_setting.h"

#include "app/settings_store.h"

namespace korvane {

TMidiBackendChoice MidiBackendSetting(const TSectionStore& store) {
  return ParseMidiBackendChoice(ReadString(store, kCurrentSection, kMidiBackendKey, ""))
      .value_or(TMidiBackendChoice::Auto);
}

TMidiBackendChoice SavedMidiBackend() {
  try {
    return MidiBackendSetting(*OpenRegistryStore(ReadKeyPath(), false));
  } catch (const ESettingsError&) {
    return TMidiBackendChoice::Auto;
  }
}

}  // namespace korvane
