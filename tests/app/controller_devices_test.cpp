#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace korvane::test
