#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/midi_system.h"

namespace korvane {

enum class TMidiBackendChoice { Auto, Alsa, Jack, Loopback };

// "auto", "alsa", "jack" or "loopback", as the command line and the settings give it.
std::optional<TMidiBackendChoice> ParseMidiBackendChoice(std::string_view text);
std::string_view MidiBackendChoiceName(TMidiBackendChoice choice);

// Receives a line for each decision worth telling the user.
using TMidiBackendLog = std::function<void(const std::string& line)>;

// Auto takes the ALSA sequencer when it opens, else JACK when a server runs, else the
// loopback. A back end that was asked for but cannot be had gives way to the loopback, so
// the program always runs. Main thread.
std::unique_ptr<TMidiSystem> CreateMidiSystem(TMidiBackendChoice choice, const TMidiBackendLog& log,
                                              std::string_view clientName = "Korvane");

}  // namespace korvane
