#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "actions/action_registration.h"
#include "actions/hook_manager.h"
#include "app/headless_message_boxes.h"
#include "app/kv_high_level.h"
#include "app/program_arguments.h"
#include "base/main_thread.h"
#include "midi/midi_alias.h"
#include "midi/midi_manager.h"
#include "midi/midi_router.h"
#include "platform/loopback/in_process_virtual_bus.h"
#include "platform/loopback/loopback_midi_system.h"
#include "platform/one_shot_timer.h"
#include "support/file_text.h"
#include "temp_config_home.h"

namespace korvane::test {

using TMessages = std::vector<std::pair<std::string, int>>;

// A controller over loopback devices (inputs "Keys" and "Pads", outputs "Synth" and "Drums"),
// an in-process virtual bus and boxes that write what they show and say yes (or no). The program
// file is "korvane" in a fresh folder, the user's configuration folder another fresh folder. It
// records the messages and the debug output; the aliases, routes and program arguments of
// the process start empty.
class ControllerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterAllActions(); }

  void SetUp() override {
    ASSERT_FALSE(TMidiManager::HasInstance());
    TMidiAliasManager::Instance().ClearAliases();
    TMidiRouter::Instance().ClearRoutes();
    SetProgramArguments({});
  }
  void TearDown() override {
    controller.reset();
    TMidiRouter::Instance().ClearRoutes();
    TMidiAliasManager::Instance().ClearAliases();
    SetProgramArguments({});
  }

  TKVHighLevel& Make() {
    TKVHighLevelSetup setup;
    setup.MainThread = &loop;
    setup.Boxes = refuse ? &refusingBoxes : &boxes;
    setup.MidiSystem = [this] {
      auto system = std::make_unique<TLoopbackMidiSystem>();
      system->AddDevice(TMidiDirection::Input, "Keys");
      system->AddDevice(TMidiDirection::Input, "Pads");
      system->AddDevice(TMidiDirection::Output, "Synth");
      system->AddDevice(TMidiDirection::Output, "Drums");
      midi = system.get();
      return system;
    };
    setup.VirtualBus = [this](TMidiSystem&) {
      auto made = std::make_unique<TInProcessVirtualBus>();
      bus = made.get();
      return made;
    };
    setup.RescanTimer = rescanTimer;
    setup.OpenUsedPortsOnLoad = openUsedPortsOnLoad;
    setup.HookManager = hookManager;
    setup.DebugOutput = [this](std::string_view line) { debugOutput.emplace_back(line); };
    setup.ProgramFile = ProgramFile();
    setup.MachineAutostartFolder = folder.File("xdg-autostart");
    controller = std::make_unique<TKVHighLevel>(std::move(setup));
    controller->OnMessage = [this](const std::string& text, int severity) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread) << text;
      messages.emplace_back(text, severity);
    };
    return *controller;
  }

  std::string ProgramFile() const { return folder.File("korvane"); }

  // Writes a file into the program's folder; returns its path.
  std::string WriteFile(const std::string& name, const std::string& content) const {
    const std::string path = folder.File(name);
    std::ofstream(path) << content;
    return path;
  }

  std::string ReadFile(const std::string& path) const { return test::ReadFileText(path); }

  TMessages Take() { return std::exchange(messages, {}); }

  TTempConfigHome config;
  TTempDir folder;
  TMainThreadLoop loop;
  std::ostringstream shown;
  THeadlessMessageBoxes boxes{shown, true};
  // Used instead when `refuse` is set before Make.
  THeadlessMessageBoxes refusingBoxes{shown, false};
  bool refuse = false;
  // Given to the controller when set before Make.
  std::function<std::unique_ptr<TOneShotTimer>()> rescanTimer;
  bool openUsedPortsOnLoad = false;
  // Given to the controller when set before Make; must outlive it.
  TTransHookManager* hookManager = nullptr;
  // Owned by the controller.
  TInProcessVirtualBus* bus = nullptr;
  TLoopbackMidiSystem* midi = nullptr;
  std::unique_ptr<TKVHighLevel> controller;
  TMessages messages;
  std::vector<std::string> debugOutput;
  const std::thread::id mainThread = std::this_thread::get_id();
};

// Default ports Keys and Synth; a preset whose input is Pads with an entry that sends to
// Ghost (no such device); MIDI Thru from Pads to Drums.
inline constexpr const char* kProjectText =
    "[Project]\n"
    "Version=2\n"
    "DefaultInPorts=MIDA00010004Keys\n"
    "DefaultOutPorts=MIDA00010005Synth\n"
    "[Preset.0]\n"
    "Name=Notes\n"
    "Active=1\n"
    "PresetSwitchIgnore=0\n"
    "DefaultInPorts=MIDA00010004Pads\n"
    "Name0=Note to the ghost\n"
    "Incoming0=MID1904060\n"
    "Outgoing0=MID2MIDA00010005GhostB00101\n"
    "Options0=Actv01Stop01OutO00\n"
    "[MIDI.routes]\n"
    "In0=Pads\n"
    "Out0=Drums\n";

}  // namespace korvane::test
