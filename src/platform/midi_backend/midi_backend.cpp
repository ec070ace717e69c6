/*
 * Chooses the MIDI back end from a table with one row for each, holding its name, a check whether
 * it can be used and the functions that make its system and its virtual bus. Parsing, naming and
 * creation all search this table, and its order is the order of automatic selection. Auto has no
 * row of its own, and that is how creation tells a request by name from an automatic choice.
 */
#include "platform/midi_backend/midi_backend.h"

#include <array>
#include <utility>

#include "platform/alsa/alsa_midi_system.h"
#include "platform/alsa/alsa_virtual_bus.h"
#include "platform/jack/jack_midi_system.h"
#include "platform/jack/jack_virtual_bus.h"
#include "platform/loopback/in_process_virtual_bus.h"
#include "platform/loopback/loopback_midi_system.h"
#include "platform/virtual_bus_port_list.h"

namespace korvane {

namespace {

std::string NoProblem() {
  return {};
}

// The loopback's bus lives only inside the program; a list file still keeps its ports.
std::unique_ptr<TVirtualBus> MakeInProcessBus(TMidiSystem&, const std::string& portListFile) {
  // Without a file the bus starts with no ports and gets no callback, so nothing is read or
  // written.
  if (portListFile.empty()) return std::make_unique<TInProcessVirtualBus>();
  return std::make_unique<TInProcessVirtualBus>(
      LoadVirtualBusPortList(portListFile),
      [portListFile](const std::vector<TVirtualBusPortInfo>& ports) {
        // Gets the whole port list after each add or remove, so the file is replaced rather than
        // patched. The path is captured by value because the bus keeps this callback after the
        // caller's string may be gone.
        SaveVirtualBusPortList(portListFile, ports);
      });
}

// A row's MakeVirtualBus gets only systems of its own row (see CreateVirtualBus), whose
// BackendName is the row's name: the casts below are by that name.
constexpr std::array<TMidiBackend, 3> kBackends{{
    {TMidiBackendChoice::Alsa, "alsa", &AlsaSequencerProblem,
     [](std::string_view clientName, const TMidiBackendLog&) -> std::unique_ptr<TMidiSystem> {
       return std::make_unique<TAlsaMidiSystem>(std::string(clientName));
     },
     [](TMidiSystem& system, const std::string& portListFile) -> std::unique_ptr<TVirtualBus> {
       return std::make_unique<TAlsaVirtualBus>(static_cast<TAlsaMidiSystem&>(system).ClientName(),
                                                portListFile);
     }},
    {TMidiBackendChoice::Jack, "jack", &NoProblem,
     [](std::string_view clientName, const TMidiBackendLog& log) -> std::unique_ptr<TMidiSystem> {
       return std::make_unique<TJackMidiSystem>(clientName, log);
     },
     [](TMidiSystem& system, const std::string& portListFile) -> std::unique_ptr<TVirtualBus> {
       return std::make_unique<TJackVirtualBus>(static_cast<TJackMidiSystem&>(system),
                                                portListFile);
     }},
    {TMidiBackendChoice::Loopback, "loopback", &NoProblem,
     [](std::string_view, const TMidiBackendLog&) -> std::unique_ptr<TMidiSystem> {
       return std::make_unique<TLoopbackMidiSystem>();
     },
     &MakeInProcessBus},
}};

void Tell(const TMidiBackendLog& log, const std::string& line, bool notice) {
  // The log may be empty, and the line is then dropped.
  if (log) log(line, notice);
}

const TMidiBackend* BackendOf(TMidiBackendChoice choice) {
  for (const TMidiBackend& backend : kBackends) {
    if (backend.Choice == choice) return &backend;
  }
  // Reached for Auto, which no row carries.
  return nullptr;
}

// The back end's system, or none with `problem` set.
std::unique_ptr<TMidiSystem> TryBackend(const TMidiBackend& backend, std::string_view clientName,
                                        const TMidiBackendLog& log, std::string& problem) {
  // Assigned on each try, so the reason one back end failed cannot be reported for the next.
  problem = backend.Problem();
  if (!problem.empty()) return nullptr;
  try {
    return backend.MakeSystem(clientName, log);
  } catch (const EMidiSystemError& error) {
    // A back end can pass its check and still fail to start; both cases end as no system and a
    // reason. Other exceptions go on to the caller.
    problem = error.what();
    return nullptr;
  }
}

}  // namespace

std::span<const TMidiBackend> MidiBackends() {
  // The table has static storage, so the span and pointers to its rows stay valid for the whole
  // run.
  return kBackends;
}

std::optional<TMidiBackendChoice> ParseMidiBackendChoice(std::string_view text) {
  // Tested apart from the table, as Auto has no row. The match is exact: "ALSA" gives no value,
  // which the caller can tell from a valid "auto".
  if (text == "auto") return TMidiBackendChoice::Auto;
  for (const TMidiBackend& backend : kBackends) {
    if (backend.Name == text) return backend.Choice;
  }
  return std::nullopt;
}

std::string_view MidiBackendChoiceName(TMidiBackendChoice choice) {
  const TMidiBackend* backend = BackendOf(choice);
  return backend != nullptr ? backend->Name : "auto";
}

std::unique_ptr<TMidiSystem> CreateMidiSystem(TMidiBackendChoice choice, const TMidiBackendLog& log,
                                              std::string_view clientName) {
  std::string problem;
  if (const TMidiBackend* asked = BackendOf(choice)) {
    if (auto system = TryBackend(*asked, clientName, log, problem)) {
      Tell(log, "MIDI: back end \"" + std::string(asked->Name) + "\".", false);
      return system;
    }
    Tell(log,
         "MIDI: the back end \"" + std::string(asked->Name) + "\" cannot be used: " + problem +
             " This run has no MIDI devices.",
         true);
    // Stands in so that the caller still gets a working system, with an empty device list. Its
    // BackendName is "loopback", not the name asked for.
    return std::make_unique<TLoopbackMidiSystem>();
  }
  for (const TMidiBackend& backend : kBackends) {
    if (auto system = TryBackend(backend, clientName, log, problem)) {
      Tell(log, "MIDI: back end \"" + std::string(backend.Name) + "\".", false);
      return system;
    }
    // Not a notice, unlike the failure of a back end asked for by name: passing over a row is a
    // normal part of the automatic choice.
    Tell(log, "MIDI: \"" + std::string(backend.Name) + "\" cannot be used: " + problem, false);
  }
  return std::make_unique<TLoopbackMidiSystem>();  // the loopback's row never fails
}

}  // namespace korvane
