#pragma once

#include "base/section_store.h"
#include "platform/midi_backend/midi_backend.h"

namespace korvane {

// The MIDI back end a user keeps in the settings key ("Current", "MidiBackend": "alsa",
// "jack", "loopback" or "auto"), for runs whose command line does not choose one. It is read
// on its own, because the MIDI system is made before the settings are loaded.
inline constexpr const char* kMidiBackendKey = "MidiBackend";

// Auto when missing or not a back end's name.
TMidiBackendChoice MidiBackendSetting(const TSectionStore& store);
// From the user's settings key; Auto when it cannot be read. Main thread.
TMidiBackendChoice SavedMidiBackend();

}  // namespace korvane
