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

  const THeadlessOptions options = ParseHeadlessOptions(
      {"--headless", "/VERBOSE", "--midi-backend", "jack", "/home/a/set.kvpj"});
  EXPECT_TRUE(options.Headless);
  EXPECT_TRUE(options.Verbose);
  EXPECT_EQ(options.Backend, TMidiBackendChoice::Jack);
  EXPECT_EQ(options.ProjectFile, "/home/a/set.kvpj");
  EXPECT_TRUE(ParseHeadlessOptions({"/set.kvpj"}).ProjectFile == "/set.kvpj");
}

TEST(HeadlessOptions, LoopbackDevicesAndReplay) {
  const THeadlessOptions named = ParseHeadlessOptions(
      {"--midi-backend", "loopback", "--loopback-in", "Keys", "--loopback-in", "Pads"});
  EXPECT_EQ(named.LoopbackIns, (TNames{"Keys", "Pads"}));
  EXPECT_EQ(named.LoopbackOuts, (TNames{"Loopback Out"}));

  const THeadlessOptions replay =
      ParseHeadlessOptions({"--replay", "e.txt", "--replay-linger", "50", "--loopback-out", "S"});
  EXPECT_EQ(replay.Backend, TMidiBackendChoice::Loopback);
  EXPECT_EQ(replay.ReplayFile, "e.txt");
  EXPECT_EQ(replay.ReplayLingerMs, 50u);
  EXPECT_EQ(replay.LoopbackIns, (TNames{"Loopback In"}));
  EXPECT_EQ(replay.LoopbackOuts, (TNames{"S"}));
}

TEST(HeadlessOptions, UsageErrors) {
  const TArgs cases[] = {
      {"--midi-backend"},
      {"--midi-backend", "oss"},
      {"--replay-linger", "soon"},
      {"--replay-linger", "-1"},
      {"--replay", "e.txt", "--midi-backend", "alsa"},
      {"--loopback-in", "Keys"},
      {"--frobnicate"},
      {"/frobnicate"},
      {"a.kvpj", "b.kvpj"},
  };
  for (const TArgs& args : cases) {
    EXPECT_THROW(ParseHeadlessOptions(args), EUsageError) << args[0];
  }
}

}  // namespace
}  // namespace korvane
