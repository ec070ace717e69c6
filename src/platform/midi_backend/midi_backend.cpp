#include "platform/midi_backend/midi_backend.h"

#include <array>
#include <utility>

#include "platform/alsa/alsa_midi_system.h"
#include "platform/jack/jack_midi_system.h"
#include "platform/loopback/loopback_midi_system.h"

namespace korvane {

namespace {

constexpr std::array<std::pair<TMidiBackendChoice, std::string_view>, 4> kNames{{
    {TMidiBackendChoice::Auto, "auto"},
    {TMidiBackendChoice::Alsa, "alsa"},
    {TMidiBackendChoice::Jack, "jack"},
    {TMidiBackendChoice::Loopback, "loopback"},
}};

void Tell(const TMidiBackendLog& log, const std::string& line) {
  if (log) log(line);
}

std::unique_ptr<TMidiSystem> TryAlsa(const TMidiBackendLog& log, std::string_view clientName) {
  if (const std::string problem = AlsaSequencerProblem(); !problem.empty()) {
    Tell(log, "MIDI: the ALSA sequencer is not available (" + problem + ").");
    return nullptr;
  }
  try {
    return std::make_unique<TAlsaMidiSystem>(std::string(clientName));
  } catch (const EMidiSystemError& error) {
    Tell(log, std::string("MIDI: the ALSA sequencer cannot be used: ") + error.what());
    return nullptr;
  }
}

std::unique_ptr<TMidiSystem> TryJack(const TMidiBackendLog& log, std::string_view clientName) {
  if (!JackServerRunning()) {
    Tell(log, "MIDI: no JACK server is running.");
    return nullptr;
  }
  try {
    return std::make_unique<TJackMidiSystem>(clientName);
  } catch (const EMidiSystemError& error) {
    Tell(log, std::string("MIDI: JACK cannot be used: ") + error.what());
    return nullptr;
  }
}

}  // namespace

std::optional<TMidiBackendChoice> ParseMidiBackendChoice(std::string_view text) {
  for (const auto& [choice, name] : kNames) {
    if (name == text) return choice;
  }
  return std::nullopt;
}

std::string_view MidiBackendChoiceName(TMidiBackendChoice choice) {
  for (const auto& [known, name] : kNames) {
    if (known == choice) return name;
  }
  return {};
}

std::unique_ptr<TMidiSystem> CreateMidiSystem(TMidiBackendChoice choice, const TMidiBackendLog& log,
                                              std::string_view clientName) {
  std::unique_ptr<TMidiSystem> system;
  if (choice == TMidiBackendChoice::Auto || choice == TMidiBackendChoice::Alsa) {
    system = TryAlsa(log, clientName);
  }
  if (!system && (choice == TMidiBackendChoice::Auto || choice == TMidiBackendChoice::Jack)) {
    system = TryJack(log, clientName);
  }
  if (!system) {
    if (choice != TMidiBackendChoice::Loopback) {
      Tell(log, "MIDI: using the loopback devices, which only this program sees.");
    }
    system = std::make_unique<TLoopbackMidiSystem>();
  }
  Tell(log, "MIDI: back end \"" + std::string(system->BackendName()) + "\".");
  return system;
}

}  // namespace korvane
