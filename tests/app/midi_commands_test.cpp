/*
 * Checks that OpenUsedDevices brings the open ports in line with what the project uses, and that
 * it shows a box when there was nothing to do.
 */
#include "app/midi_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/midi_manager.h"

#include "controller_fixture.h"
#include "scripted_boxes.h"

namespace korvane::test {
namespace {

using MidiCommands = ControllerTest;

TEST_F(MidiCommands, OpenUsedDevicesClosesUnusedPortsAndSaysWhenNothingChanged) {
  TKVHighLevel& kv = Make();
  kv.Start();
  TMidiManager& ports = kv.Ports();
  const int synth = ports.FindEntry("Synth", false);
  ASSERT_GE(synth, 0);
  ports.OpenPort(synth, false, false);
  ASSERT_TRUE(ports.GetEntry(synth, false)->GetPort().IsOpen());

  TScriptedBoxes scripted;
  // The project uses no port: the open one is closed without a question.
  OpenUsedDevices(kv, scripted);
  EXPECT_FALSE(ports.GetEntry(synth, false)->GetPort().IsOpen());
  EXPECT_TRUE(scripted.Shown.empty());

  // The first call closed the port, so this one finds nothing to change, and that is what brings
  // up the message.
  OpenUsedDevices(kv, scripted);
  EXPECT_EQ(scripted.Shown,
            std::vector<std::string>{"No MIDI ports needed to be opened or closed."});
}

}  // namespace
}  // namespace korvane::test
