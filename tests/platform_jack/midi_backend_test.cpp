#include "platform/midi_backend/midi_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "jack_harness/jack_test_server.h"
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
    EXPECT_EQ(ParseMidiBackendChoice(text), choice) << text;
    if (choice) {
      EXPECT_EQ(MidiBackendChoiceName(*choice), text);
    }
  }
}

// Records the log lines of a selection.
struct TSelection {
  explicit TSelection(TMidiBackendChoice choice)
      : system(CreateMidiSystem(
            choice, [this](const std::string& line) { lines.push_back(line); }, "korvane-select")) {
  }
  std::vector<std::string> lines;
  std::unique_ptr<TMidiSystem> system;
};

TEST(MidiBackendSelection, LoopbackIsTakenWithoutLookingFurther) {
  const TSelection selection(TMidiBackendChoice::Loopback);
  EXPECT_EQ(selection.system->BackendName(), "loopback");
  EXPECT_EQ(selection.lines, std::vector<std::string>{"MIDI: back end \"loopback\"."});
}

TEST(MidiBackendSelection, AutoTakesARunningJackServerWhenAlsaIsMissing) {
  const test::TJackTestServer server;
  const TSelection selection(TMidiBackendChoice::Auto);
  EXPECT_EQ(selection.system->BackendName(), AlsaSequencerProblem().empty() ? "alsa" : "jack");
  const TSelection jack(TMidiBackendChoice::Jack);
  EXPECT_EQ(jack.system->BackendName(), "jack");
}

TEST(MidiBackendSelection, AMissingJackServerGivesWayToTheLoopbackWithALogLine) {
  setenv("JACK_DEFAULT_SERVER", ("korvane-test-absent-" + std::to_string(getpid())).c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  const TSelection selection(TMidiBackendChoice::Jack);
  EXPECT_EQ(selection.system->BackendName(), "loopback");
  EXPECT_EQ(selection.lines,
            (std::vector<std::string>{"MIDI: no JACK server is running.",
                                      "MIDI: using the loopback devices, which only this "
                                      "program sees.",
                                      "MIDI: back end \"loopback\"."}));
}

}  // namespace
}  // namespace korvane
