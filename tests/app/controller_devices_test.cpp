#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/section_store.h"
#include "midi/midi_manager.h"

#include "platform/one_shot_timer.h"

#include "controller_fixture.h"

namespace korvane::test {
namespace {

class ControllerDevices : public ControllerTest {
 protected:
  // Counts the starts of the manager's delayed rescan.
  class TCountingTimer final : public TOneShotTimer {
   public:
    explicit TCountingTimer(int& starts) : starts_(starts) {}
    void Start(uint32_t, TFired) override { ++starts_; }
    void Stop() override {}

   private:
    int& starts_;
  };

  void SetUp() override {
    ControllerTest::SetUp();
    rescanTimer = [this] { return std::make_unique<TCountingTimer>(rescanStarts); };
  }

  int rescanStarts = 0;
};

// The device-change news of the MIDI system reach the manager on the main thread: a port
// whose device goes is kept pending, and opens again when the device comes back.
TEST_F(ControllerDevices, APortWhoseDeviceComesBackOpensAgain) {
  TKVHighLevel& kv = Make();
  kv.Start();
  TMidiManager& ports = TMidiManager::Instance();
  const int synth = ports.FindEntry("Synth", false);
  ports.OpenPort(synth, false, true);
  const TMMMidiDev& entry = *ports.GetOutput(synth);
  ASSERT_TRUE(entry.GetPort().IsOpen());

  midi->RemoveDevice(TMidiDirection::Output, "Synth");
  kv.PollDevices();
  EXPECT_TRUE(entry.Present) << "rescanned only on the main thread's turn";
  loop.ServePending();
  EXPECT_FALSE(entry.Present);
  EXPECT_TRUE(entry.PendingOpen);
  EXPECT_FALSE(entry.GetPort().IsOpen());
  // The device-change rescan asks for a second, delayed one.
  EXPECT_EQ(rescanStarts, 1);

  midi->AddDevice(TMidiDirection::Output, "Synth");
  kv.PollDevices();
  loop.ServePending();
  EXPECT_TRUE(entry.Present);
  EXPECT_TRUE(entry.GetPort().IsOpen());
}

// Ports wanted but not present are named once, at start, in a line every user sees; they open
// when their device appears.
TEST_F(ControllerDevices, WantedPortsThatAreNotPresentAreNamedOnceAtStart) {
  SetProgramArguments({"/midiin", "Pads", "/midiin", "Later keys", "/midiout", "Later synth"});
  TKVHighLevel& kv = Make();
  kv.ProcessCommandLine();
  kv.Start();
  TMessages notices;
  for (const auto& message : Take()) {
    if (message.second == kNotice) notices.push_back(message);
  }
  EXPECT_EQ(notices, (TMessages{{"MIDI: not present yet, opened when they appear: IN \"Later "
                                 "keys\", OUT \"Later synth\"",
                                 kNotice}}));

  midi->AddDevice(TMidiDirection::Input, "Later keys");
  kv.PollDevices();
  loop.ServePending();
  TMidiManager& ports = TMidiManager::Instance();
  EXPECT_TRUE(ports.GetInput(ports.FindEntry("Later keys", true))->GetPort().IsOpen());
}

// A virtual port made on the command line can be named on it, before or after the switch that
// makes it: it opens in that run, as the one entry of its name, saved once.
TEST_F(ControllerDevices, AVirtualPortMadeOnTheCommandLineOpensByItsName) {
  const std::string in = "Velk's Korvane 1 Virtual In";
  const std::string out = "Velk's Korvane 1 Virtual Out";
  const std::vector<std::string> orders[] = {
      {"/qmidi", "1", "/midiin", in, "/midiout", out},
      {"/midiin", in, "/midiout", out, "/qmidi", "1"},
  };
  for (const std::vector<std::string>& arguments : orders) {
    SCOPED_TRACE(arguments.front());
    controller.reset();
    SetProgramArguments(arguments);
    TKVHighLevel& kv = Make();
    kv.ProcessCommandLine();
    TMidiManager& ports = TMidiManager::Instance();
    for (const bool isInput : {true, false}) {
      const std::string& name = isInput ? in : out;
      const TMMMidiDev* entry = ports.GetEntry(ports.FindEntry(name, isInput), isInput);
      ASSERT_NE(entry, nullptr) << name;
      EXPECT_TRUE(entry->IsVirtual) << name;
      EXPECT_TRUE(entry->GetPort().IsOpen()) << name;
    }
    TMemorySectionStore ini;
    ports.SavePortSettings(ini);
    EXPECT_EQ(ini.ReadString("MIDI.in", "Name0"), in);
    EXPECT_FALSE(ini.ValueExists("MIDI.in", "Name1"));
    EXPECT_EQ(ini.ReadString("MIDI.out", "Name0"), out);
    EXPECT_FALSE(ini.ValueExists("MIDI.out", "Name1"));
  }
}

}  // namespace
}  // namespace korvane::test
