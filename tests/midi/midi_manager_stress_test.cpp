#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "midi/midi_router.h"
#include "midi_manager_fixture.h"
#include "support/patience.h"

namespace korvane {
namespace {

using test::kIn;
using test::kOut;
using test::MidiManagerTest;

constexpr uint32_t kNoteOn = 0x403C90;

// Sends from other threads while the main thread closes, reopens, unplugs and replugs ports,
// replaces placeholder ports with device ports and rebinds aliases and routes. Run under
// ThreadSanitizer, this proves the send and input paths free of races and of use after free;
// here it proves that nothing crashes and that the ports work afterwards.
TEST_F(MidiManagerTest, SendsAndInputRunSafelyWhileTheMainThreadChangesThePorts) {
  Make();
  HookEngine();
  TMidiAlias* keys = Bound("Keys", "Keys", kAliasMidiIn);
  TMidiAlias* lead = Bound("Lead", "Synth", kAliasMidiOut);
  TMidiAlias* late = Bound("Late", "Late 0", kAliasMidiOut);
  router.AddRoute(keys, lead);
  OpenIn("Keys");
  OpenOut("Synth");
  OpenOut("Drums");

  TMidiAliasList targets;
  targets.Add(lead);
  targets.Add(late);
  const uint8_t sysex[] = {0xF0, 0x7D, 0x01, 0xF7};
  std::atomic<bool> stop{false};
  std::atomic<int64_t> taken{0};
  std::thread sender([&] {
    while (!stop.load()) {
      if (ports->SendShort(&targets, kNoteOn)) taken.fetch_add(1);
      ports->SendShort(nullptr, 0xF8);
      ports->SendLong(&targets, sysex, sizeof sysex);
      std::this_thread::yield();  // on two cores, let the main thread in
    }
  });
  std::thread injector([&] {
    while (!stop.load()) {
      midi.InjectShort("Keys", kNoteOn);
      std::this_thread::yield();
    }
  });

  // The sender must be under way before the changes begin, whatever the scheduler does.
  EXPECT_TRUE(test::WaitUntil([&] { return taken.load() > 0; }));

  for (int i = 0; i < 100; ++i) {
    switch (i % 5) {
      case 0:
        ports->ClosePort(OutIndex("Synth"), false, true);
        OpenOut("Synth");
        break;
      case 1:  // unplugged and back: closed, unbound, rebound, reopened
        midi.RemoveDevice(kOut, "Synth");
        ports->Rescan(false, false);
        midi.AddDevice(kOut, "Synth");
        ports->Rescan(false, false);
        break;
      case 2:
        ports->ClosePort(InIndex("Keys"), true, true);
        OpenIn("Keys");
        break;
      case 3: {
        // A wanted port whose device arrives: its placeholder gives way to a device port.
        const std::string name = "Late " + std::to_string(i);
        ports->OpenPort(ports->FindOrAddEntry(name, false, true, false), false, true);
        manager.SetAliasDevice("Late", name, kAliasMidiOut);
        midi.AddDevice(kOut, name);
        ports->Rescan(false, false);
        break;
      }
      default:
        manager.SetAliasDevice("Lead", i % 2 == 0 ? "Drums" : "Synth", kAliasMidiOut);
        router.ClearRoutes();
        router.AddRoute(keys, lead);
        break;
    }
    for (const char* output : {"Synth", "Drums", "Late 3"})
      midi.TakeSent(output);
  }
  stop = true;
  sender.join();
  injector.join();

  EXPECT_TRUE(OutEntry("Late 98").GetPort().IsOpen());
  manager.SetAliasDevice("Lead", "Synth", kAliasMidiOut);
  midi.TakeSent("Synth");
  EXPECT_TRUE(ports->SendShort(&targets, kNoteOn));
  EXPECT_TRUE(midi.InjectShort("Keys", kNoteOn));
  EXPECT_EQ(midi.TakeSent("Synth").size(), 2u) << "the send and the thru copy";
}

}  // namespace
}  // namespace korvane
