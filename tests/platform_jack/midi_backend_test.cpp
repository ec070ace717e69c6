/*
 * Checks how a MIDI back end is chosen, by name or automatically, and what the log says about it.
 * The selection tests build a TSelection, which calls CreateMidiSystem and gathers its log lines,
 * then check the resulting back end, those lines or the devices it lists. Some expectations depend
 * on the machine: AlsaSequencerProblem gives an empty text where ALSA can be used, and tests
 * branch or skip on that. JACK is met either through a test server or, with process-wide
 * environment variables, as absent.
 */
#include "platform/midi_backend/midi_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "jack_harness/jack_test_server.h"
#include "jack_harness/probe_clients.h"
#include "platform/alsa/alsa_midi_system.h"

namespace korvane {
namespace {

TEST(MidiBackendChoice, ParsesTheFourNamesAndNothingElse) {
  const std::pair<const char*, std::optional<TMidiBackendChoice>> cases[] = {
      {"auto", TMidiBackendChoice::Auto},
      {"alsa", TMidiBackendChoice::Alsa},
      {"jack", TMidiBackendChoice::Jack},
      {"loopback", TMidiBackendChoice::Loopback},
      {"JACK", std::nullopt},
      {"", std::nullopt},
      {"jackd", std::nullopt},
  };
  for (const auto& [text, choice] : cases) {
    // Matching is exact: "JACK", "jackd" and the empty text all give nullopt, while a recognised
    // name must also come back unchanged from MidiBackendChoiceName.
    EXPECT_EQ(ParseMidiBackendChoice(text), choice) << text;
    if (choice) {
      EXPECT_EQ(MidiBackendChoiceName(*choice), text);
    }
  }
}

// Records the log lines of a selection; notices are marked "!".
struct TSelection {
  explicit TSelection(TMidiBackendChoice choice)
      : system(CreateMidiSystem(
            choice,
            [this](const std::string& line, bool notice) {
              lines.push_back((notice ? "! " : "") + line);
            },
            "korvane-select")) {}
  // Must stay declared before system: members are built in this order, and CreateMidiSystem
  // already logs into lines while system is being initialised. The log callback keeps this, so a
  // TSelection has to stay where it was built.
  std::vector<std::string> lines;
  std::unique_ptr<TMidiSystem> system;
};

// Points the process's JACK clients at a server name that nobody runs.
void UseAbsentJackServer() {
  setenv("JACK_DEFAULT_SERVER", ("korvane-test-absent-" + std::to_string(getpid())).c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
}

TEST(MidiBackendTable, ListsEachChoiceOnceInTheOrderOfAutomaticSelection) {
  std::vector<std::string_view> names;
  for (const TMidiBackend& backend : MidiBackends()) {
    names.push_back(backend.Name);
    EXPECT_EQ(MidiBackendChoiceName(backend.Choice), backend.Name);
  }
  EXPECT_EQ(names, (std::vector<std::string_view>{"alsa", "jack", "loopback"}));
}

TEST(MidiBackendSelection, LoopbackIsTakenWithoutLookingFurther) {
  const TSelection selection(TMidiBackendChoice::Loopback);
  EXPECT_EQ(selection.system->BackendName(), "loopback");
  EXPECT_EQ(selection.lines, std::vector<std::string>{"MIDI: back end \"loopback\"."});
}

TEST(MidiBackendSelection, AutoTakesARunningJackServerWhenAlsaIsMissing) {
  const test::TJackTestServer server;
  const TSelection selection(TMidiBackendChoice::Auto);
  // ALSA comes before JACK in automatic selection, so a machine with a usable sequencer gets
  // "alsa" even while the server runs; the request by name below covers JACK there too.
  EXPECT_EQ(selection.system->BackendName(), AlsaSequencerProblem().empty() ? "alsa" : "jack");
  const TSelection jack(TMidiBackendChoice::Jack);
  EXPECT_EQ(jack.system->BackendName(), "jack");
}

// Asked for by name or taken by auto without a server (a desktop that starts JACK after the
// program), JACK stays the back end, says so to every user and connects once a server answers.
TEST(MidiBackendSelection, JackWithoutAServerIsKeptAndConnectsWhenOneStarts) {
  std::vector<TMidiBackendChoice> choices{TMidiBackendChoice::Jack};
  // Where ALSA works, auto would settle on it and the "jack" assertion below would fail.
  if (!AlsaSequencerProblem().empty()) choices.push_back(TMidiBackendChoice::Auto);
  for (const TMidiBackendChoice choice : choices) {
    UseAbsentJackServer();
    TSelection selection(choice);
    ASSERT_EQ(selection.system->BackendName(), "jack");
    EXPECT_NE(std::ranges::find(selection.lines,
                                "! MIDI: JACK: No JACK server is running. Trying again every 2 s."),
              selection.lines.end());
    EXPECT_EQ(selection.system->DeviceCount(TMidiDirection::Input), 0);
    // Drops the lines of the selection itself, so the comparison after the poll sees only what the
    // failed retry adds.
    selection.lines.clear();
    EXPECT_FALSE(selection.system->PollDevices());
    EXPECT_EQ(selection.lines, std::vector<std::string>{}) << "a retry that fails is quiet";

    const test::TJackTestServer server;
    const test::TSender keys("probe-keys");
    // A single poll has to reconnect, as its log line is looked for at once. The port of keys
    // exists by then, so the scan below can list it as input 0.
    selection.system->PollDevices();
    EXPECT_NE(std::ranges::find(selection.lines, "! MIDI: the JACK server is back."),
              selection.lines.end());
    selection.system->ScanDevices();
    EXPECT_EQ(selection.system->DeviceName(TMidiDirection::Input, 0), keys.PortName());
  }
}

// A back end asked for by name that cannot be had is told to every user, and no other back
// end's devices take its place.
TEST(MidiBackendSelection, AnUnavailableBackEndAskedForIsToldAndGivesNoDevices) {
  const std::string problem = AlsaSequencerProblem();
  if (problem.empty()) GTEST_SKIP() << "this machine has an ALSA sequencer";
  const TSelection selection(TMidiBackendChoice::Alsa);
  // Comparing the whole list also shows that nothing else was logged, such as a second back end
  // being taken.
  EXPECT_EQ(selection.lines, std::vector<std::string>{"! MIDI: the back end \"alsa\" cannot be "
                                                      "used: " +
                                                      problem + " This run has no MIDI devices."});
  EXPECT_EQ(selection.system->DeviceCount(TMidiDirection::Input), 0);
  EXPECT_EQ(selection.system->DeviceCount(TMidiDirection::Output), 0);
}

}  // namespace
}  // namespace korvane
