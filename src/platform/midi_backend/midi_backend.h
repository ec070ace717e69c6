#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/midi_system.h"
#include "platform/virtual_bus.h"

namespace korvane {

enum class TMidiBackendChoice { Auto, Alsa, Jack, Loopback };

// "auto", "alsa", "jack" or "loopback", as the command line and the settings give it.
std::optional<TMidiBackendChoice> ParseMidiBackendChoice(std::string_view text);
std::string_view MidiBackendChoiceName(TMidiBackendChoice choice);

// Receives a line for each decision worth telling the user; the back end keeps it for what
// happens later (a JACK server that goes and comes back). Main thread.
using TMidiBackendLog = TMidiSystemLog;

// One MIDI back end: how to tell whether it can be had, and how to make its MIDI system and
// the virtual bus that goes with it.
struct TMidiBackend {
  TMidiBackendChoice Choice;
  // As BackendName() of its systems.
  std::string_view Name;
  // Empty when the back end can be used now, else why not.
  std::string (*Problem)();
  // Throws EMidiSystemError.
  std::unique_ptr<TMidiSystem> (*MakeSystem)(std::string_view clientName,
                                             const TMidiBackendLog& log);
  // For a system this back end made. The bus keeps its list of bus ports in `portListFile`
  // (empty: nowhere), so that added ports come back at the next start.
  std::unique_ptr<TVirtualBus> (*MakeVirtualBus)(TMidiSystem& system,
                                                 const std::string& portListFile);
};

// Every back end, in the order of automatic selection: the ALSA sequencer when it opens, else
// JACK, which waits for a server when none runs yet; the loopback only when asked for.
std::span<const TMidiBackend> MidiBackends();

// Auto takes the first back end of MidiBackends that can be used. A back end asked for by
// name is used, or its failure is told as a notice and the run has no MIDI devices (an empty
// loopback): never another back end in its place. Main thread.
std::unique_ptr<TMidiSystem> CreateMidiSystem(TMidiBackendChoice choice, const TMidiBackendLog& log,
                                              std::string_view clientName = "Korvane");

}  // namespace korvane
