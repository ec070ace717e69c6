/*
 * Checks how the command line is divided between the headless runner and the controller. Switches
 * the runner knows are taken out together with their values, and the remaining arguments are
 * handed on in their order. Loopback names and replay also depend on the backend, so some
 * combinations are rejected with EUsageError.
 */
#include "app/headless_options.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using TArgs = std::vector<std::string>;
using TNames = std::vector<std::string>;

TEST(HeadlessOptions, DefaultsAndBothSwitchForms) {
  const THeadlessOptions plain = ParseHeadlessOptions({});
  EXPECT_FALSE(plain.Headless);
  EXPECT_EQ(plain.Backend, TMidiBackendChoice::Auto);
  EXPECT_TRUE(plain.LoopbackIns.empty());
  EXPECT_EQ(plain.ReplayLingerMs, kDefaultReplayLingerMs);
  EXPECT_TRUE(plain.SaveSettings);

  // Switches may start with a slash and ignore case, and a value may follow as the next argument
  // or after an equals sign.
  const THeadlessOptions options =
      ParseHeadlessOptions({"--headless", "/MIDI-BACKEND", "jack", "--no-save-settings"});
  EXPECT_TRUE(options.Headless);
  EXPECT_EQ(options.Backend, TMidiBackendChoice::Jack);
  EXPECT_FALSE(options.SaveSettings);
  EXPECT_EQ(ParseHeadlessOptions({"--midi-backend=alsa"}).Backend, TMidiBackendChoice::Alsa);
}

// The controller reads its own switches, project files and whatever nobody knows.
TEST(HeadlessOptions, EverythingElseGoesToTheControllerInOrder) {
  // "2" stays behind --qmidi because the parser does not know that switch, while "5" is removed
  // with --replay-linger.
  const THeadlessOptions options =
      ParseHeadlessOptions({"/verbose", "--headless", "--qmidi", "2", "--replay-linger", "5",
                            "--frobnicate", "/home/a/set.kvpj", "b.kvpj"});
  EXPECT_EQ(options.ControllerArguments,
            (TArgs{"/verbose", "--qmidi", "2", "--frobnicate", "/home/a/set.kvpj", "b.kvpj"}));
  EXPECT_EQ(options.ReplayLingerMs, 5u);
}

TEST(HeadlessOptions, LoopbackDevicesAndReplay) {
  const THeadlessOptions named = ParseHeadlessOptions(
      {"--midi-backend", "loopback", "--loopback-in", "Keys", "--loopback-in", "Pads"});
  // Naming inputs replaces the default input but leaves the default output, so each direction
  // falls back separately.
  EXPECT_EQ(named.LoopbackIns, (TNames{"Keys", "Pads"}));
  EXPECT_EQ(named.LoopbackOuts, (TNames{"Loopback Out"}));

  const THeadlessOptions replay =
      ParseHeadlessOptions({"--replay", "e.txt", "--replay-linger", "50", "--loopback-out", "S"});
  // Replay selects the loopback backend by itself.
  EXPECT_EQ(replay.Backend, TMidiBackendChoice::Loopback);
  EXPECT_EQ(replay.ReplayFile, "e.txt");
  EXPECT_EQ(replay.ReplayLingerMs, 50u);
  EXPECT_EQ(replay.LoopbackIns, (TNames{"Loopback In"}));
  EXPECT_EQ(replay.LoopbackOuts, (TNames{"S"}));
}

TEST(HeadlessOptions, UsageErrors) {
  // Besides missing or malformed values, this covers conflicts: replay with ALSA, and a loopback
  // device while the backend is still Auto.
  const TArgs cases[] = {
      {"--midi-backend"},
      {"--midi-backend", "oss"},
      {"--replay-linger", "soon"},
      {"--replay-linger", "-1"},
      {"--replay", "e.txt", "--midi-backend", "alsa"},
      {"--loopback-in", "Keys"},
      {"--loopback-out"},
  };
  for (const TArgs& args : cases) {
    EXPECT_THROW(ParseHeadlessOptions(args), EUsageError) << args[0];
  }
}

}  // namespace
}  // namespace korvane
