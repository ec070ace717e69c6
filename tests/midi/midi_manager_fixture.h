#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "manual_one_shot_timer.h"
#include "midi/midi_manager.h"
#include "platform/loopback/loopback_midi_system.h"
#include "router_fixture.h"

namespace korvane::test {

inline constexpr auto kIn = TMidiDirection::Input;
inline constexpr auto kOut = TMidiDirection::Output;

// A MIDI manager over a loopback with the inputs "Keys" and "Pads" and the outputs "Synth" and
// "Drums"; it records the manager's log lines, port errors and change notices. The alias
// manager and the router start empty (RouterTest).
class MidiManagerTest : public RouterTest {
 protected:
  void SetUp() override {
    RouterTest::SetUp();
    midi.AddDevice(kIn, "Keys");
    midi.AddDevice(kIn, "Pads");
    midi.AddDevice(kOut, "Synth");
    midi.AddDevice(kOut, "Drums");
  }
  void TearDown() override {
    ports.reset();
    RouterTest::TearDown();
  }

  TMidiManager& Make(TVirtualPortSource* virtualPorts = nullptr) {
    auto rescanTimer = std::make_unique<TManualOneShotTimer>();
    timer = rescanTimer.get();
    ports = std::make_unique<TMidiManager>(
        midi, TMidiManagerSetup{std::move(rescanTimer), virtualPorts, "Velk's Korvane"});
    ports->OnLog = [this](int32_t, bool, const std::string& text) { logs.push_back(text); };
    ports->OnPortError = [this](int32_t index, const std::string& text) {
      errors.emplace_back(index, text);
    };
    ports->AddChangeListener([this](TMidiManager& sender) {
      EXPECT_EQ(&sender, ports.get());
      ++changes;
    });
    return *ports;
  }

  // A hook that marks every message handled, and swallowed while `swallow` is set; it records
  // the port indexes without allocating (up to 64 messages).
  void HookEngine() {
    seen.reserve(64);
    ports->SetOnMidiIn([this](int32_t port, uint32_t, bool& handled, bool& swallowed) {
      handled = true;
      swallowed = swallow;
      if (seen.size() < seen.capacity()) seen.push_back(port);
    });
    ports->SetOnSysexIn(
        [this](int32_t port, const uint8_t*, int32_t, bool& handled, bool& swallowed) {
          handled = true;
          swallowed = swallow;
          if (seen.size() < seen.capacity()) seen.push_back(port);
        });
    ports->SetOnThruSent([this](TMidiManager&) { ++thruSent; });
  }

  int InIndex(std::string_view name) const { return ports->FindEntry(name, true); }
  int OutIndex(std::string_view name) const { return ports->FindEntry(name, false); }
  TMMMidiIn& InEntry(std::string_view name) const { return *ports->GetInput(InIndex(name)); }
  TMMMidiOut& OutEntry(std::string_view name) const { return *ports->GetOutput(OutIndex(name)); }
  void OpenIn(std::string_view name) { ports->OpenPort(InIndex(name), true, true); }
  void OpenOut(std::string_view name) { ports->OpenPort(OutIndex(name), false, true); }

  // A MIDI IN or MIDI OUT alias bound to a device name.
  TMidiAlias* Bound(std::string_view name, std::string_view device, uint8_t type) {
    return manager.Alias(manager.SetAliasDevice(name, device, type));
  }

  TLoopbackMidiSystem midi;
  std::unique_ptr<TMidiManager> ports;
  TManualOneShotTimer* timer = nullptr;
  std::vector<std::string> logs;
  std::vector<std::pair<int32_t, std::string>> errors;
  int changes = 0;
  bool swallow = false;
  std::vector<int32_t> seen;
  int thruSent = 0;
};

}  // namespace korvane::test
