/*
 * Feeds argument lists to the controller and checks the messages, virtual ports, file names and
 * modes that come of them. ProcessCommandLine reads the arguments stored by SetProgramArguments
 * and reports what it does not know, while ParseCommandLine works on a vector it is given and
 * takes the handled switches out of it. Switches act in the order in which they stand. Project and
 * settings files are noted until the controller has done its loads; from then on a project switch
 * loads its file at once.
 */
#include <gtest/gtest.h>

#include "app/command_line_params.h"
#include "controller_fixture.h"
#include "engine/preset_handler.h"
#include "engine/trans_engine.h"
#include "midi/virtual_midi_ports.h"

namespace korvane {
namespace {

using test::ControllerTest;
using test::TMessages;
using TArgs = std::vector<std::string>;

constexpr const char* kOwner = "Velk's Korvane";

class ControllerCommandLine : public ControllerTest {
 protected:
  // Needs a controller from Make. The first Take drops messages of earlier runs, so the result
  // holds those of this run alone.
  TMessages Process(const TArgs& args) {
    SetProgramArguments(args);
    Take();
    controller->ProcessCommandLine();
    return Take();
  }
};

TEST_F(ControllerCommandLine, SwitchesTheirMessagesAndWhatIsLeft) {
  struct TCase {
    TArgs Args;
    TMessages Expected;
  };
  // Unknown parameters are reported after the walk: /frob stands before /project, yet its message
  // comes second. A bare project path followed by another switch counts as unknown too; the next
  // test takes one that stands last.
  const TCase cases[] = {
      {{"/qmidi", "6"}, {{"Requested number of virtual MIDI ports 6 out of range.", 2}}},
      {{"/qmidiAtLeast", "-1"}, {{"Requested number of virtual MIDI ports -1 out of range.", 2}}},
      {{"/qmidi", "x"}, {{"Parameter /qmidi requires a number argument.", 2}}},
      {{"--qmidi=2x"}, {{"Parameter --qmidi requires a number argument.", 2}}},
      {{"/QMIDI"}, {{"Parameter /QMIDI requires a number argument.", 2}}},
      // The switch without its argument ends the walk and leaves nothing to report.
      {{"/settings"}, {{"Parameter /settings requires a filename argument.", 2}}},
      {{"/frob", "/project"},
       {{"Parameter /project requires a filename argument.", 2}, {"Unknown parameter: /frob", 2}}},
      {{"/midiin"}, {{"Parameter /midiin requires a MIDI device argument.", 2}}},
      {{"--settings="}, {{"Parameter --settings requires a filename argument.", 2}}},
      {{"/verbose", "--no-silent", "/silent", "/silent"},
       {{"Verbose mode", 0}, {"Silent mode", 0}}},
      {{"/debug", "--DEBUG", "/nodebug", "--no-debug"}, {{"Debug mode", 0}, {"No Debug mode", 0}}},
      {{"/install"}, {{"Ignoring /install parameter", 0}}},
      // Started through the autostart entry: accepted without a word.
      {{"/start"}, {}},
      {{"/frobnicate", "--frobnicate", "x.txt"},
       {{"Unknown parameter: /frobnicate", 2},
        {"Unknown parameter: --frobnicate", 2},
        {"Unknown parameter: x.txt", 2}}},
      {{"/home/me/set.kvpj", "/verbose"},
       {{"Verbose mode", 0}, {"Unknown parameter: /home/me/set.kvpj", 2}}},
  };
  // A mode switch is reported when it changes the mode, as the doubled /silent shows, so each case
  // starts with a new controller.
  for (const TCase& c : cases) {
    Make();
    EXPECT_EQ(Process(c.Args), c.Expected) << c.Args[0];
    // Comes before the reset because the bus belongs to the controller and goes with it.
    EXPECT_EQ(CountVirtualPorts(*bus, kOwner), 0) << c.Args[0];
    controller.reset();
  }
}

TEST_F(ControllerCommandLine, FilesAreOnlyNotedBeforeTheirLoads) {
  struct TCase {
    TArgs Args;
    std::string Project;
    std::string Settings;
  };
  // The later of two project switches wins: a.kvpj followed by b.kvpj leaves b.kvpj as the noted
  // file.
  const TCase cases[] = {
      {{"/home/me/set.KVPJ"}, "/home/me/set.KVPJ", ""},
      {{"/verbose", "set.kvpj"}, "set.kvpj", ""},
      {{"/project", "a.kvpj", "/addproject", "b.kvpj"}, "b.kvpj", ""},
      {{"--project=a.kvpj", "--settings", "s.kvps"}, "a.kvpj", "s.kvps"},
      // The argument of a switch is never a bare project file.
      {{"/settings", "s.kvpj"}, "", "s.kvpj"},
  };
  for (const TCase& c : cases) {
    TKVHighLevel& kv = Make();
    const TMessages result = Process(c.Args);
    // The test writes none of these files, so an attempt to load one here would show up as an
    // error.
    for (const auto& [text, severity] : result)
      EXPECT_NE(severity, 2) << text;
    EXPECT_EQ(kv.CommandLine()->PendingProjectFile, c.Project) << c.Args[0];
    EXPECT_EQ(kv.CommandLine()->PendingSettingsFile, c.Settings) << c.Args[0];
    if (!c.Project.empty()) {
      EXPECT_EQ(kv.ProjectFile(), c.Project);
    }
    if (!c.Settings.empty()) {
      EXPECT_EQ(kv.SettingsFile(), c.Settings);
    }
    controller.reset();
  }
}

TEST_F(ControllerCommandLine, ModesAndTheAutostartResult) {
  TKVHighLevel& kv = Make();
  TArgs args{"/verbose", "/debug", "/start", "/close", "rest"};
  EXPECT_FALSE(kv.ParseCommandLine(args));
  // The unknown argument stays in the vector and gets no message here, unlike in
  // ProcessCommandLine.
  EXPECT_EQ(args, TArgs{"rest"});
  EXPECT_TRUE(kv.VerboseMode());
  EXPECT_TRUE(kv.DebugMode());
  EXPECT_TRUE(kv.StartedByAutostart());
  EXPECT_TRUE(IsCloseMode());
  EXPECT_EQ(Take(),
            (TMessages{{"Verbose mode", 0}, {"Debug mode", 0}, {"will close immediately", 0}}));

  for (const char* autostart : {"/install", "/uninstall", "--no-autostart", "/autostart"}) {
    TArgs one{autostart};
    // True tells that an install or uninstall switch was met, even /install, which is otherwise
    // ignored; the modes above gave false.
    EXPECT_TRUE(kv.ParseCommandLine(one)) << autostart;
    EXPECT_TRUE(one.empty());
  }
}

// Reads the program arguments without a controller, in both spellings and without regard to case.
// SetCloseMode holds although the arguments lack the switch.
TEST_F(ControllerCommandLine, CloseModeIsFoundAmongTheProgramsParameters) {
  SetProgramArguments({"/qmidi", "1", "/CLOSE"});
  EXPECT_TRUE(IsCloseMode());
  SetProgramArguments({"--close"});
  EXPECT_TRUE(IsCloseMode());
  SetProgramArguments({"/qmidi", "1"});
  EXPECT_FALSE(IsCloseMode());
  SetCloseMode();
  EXPECT_TRUE(IsCloseMode());
}

TEST_F(ControllerCommandLine, VirtualPortCounts) {
  Make();
  EXPECT_EQ(Process({"/qmidi", "2"}),
            (TMessages{{"Making sure to have exactly 2 virtual MIDI ports.", 0}}));
  EXPECT_EQ(CountVirtualPorts(*bus, kOwner), 2);
  // Two ports are there by now: at least 1 changes nothing, at least 3 adds one.
  EXPECT_EQ(Process({"--qmidi-at-least", "1", "/qmidiatleast", "3"}),
            (TMessages{{"Making sure to have at least 1 virtual MIDI ports.", 0},
                       {"Making sure to have at least 3 virtual MIDI ports.", 0}}));
  EXPECT_EQ(CountVirtualPorts(*bus, kOwner), 3);
  EXPECT_EQ(shown.str(), "");
  // The manager lists them as ports of this program.
  TMidiManager& ports = controller->Ports();
  ports.Rescan(true, false);
  EXPECT_GE(ports.FindEntry(VirtualDisplayName("Velk's Korvane 3", true), true), 0);
  EXPECT_GE(ports.FindEntry(VirtualDisplayName("Velk's Korvane 3", false), false), 0);
}

// Removing ports asks first, unless "/silent" came earlier on the command line.
TEST_F(ControllerCommandLine, SilentBeforeTheCountRemovesWithoutAQuestionAfterItHasNoEffect) {
  TKVHighLevel& kv = Make();
  TArgs setup{"/qmidi", "3"};
  kv.ParseCommandLine(setup);

  TArgs silentFirst{"/silent", "/qmidi", "2"};
  kv.ParseCommandLine(silentFirst);
  EXPECT_EQ(CountVirtualPorts(*bus, kOwner), 2);
  EXPECT_EQ(shown.str(), "");

  // The silence of the call before has ended with it. This call asks because the count is handled
  // before its own /silent, and the boxes answer yes, so two ports become one.
  TArgs silentAfter{"/qmidi", "1", "/silent"};
  kv.ParseCommandLine(silentAfter);
  EXPECT_EQ(CountVirtualPorts(*bus, kOwner), 1);
  EXPECT_NE(shown.str().find("You have chosen to remove virtual MIDI ports."), std::string::npos);
}

TEST_F(ControllerCommandLine, WithoutABusNewPortsCannotBeAdded) {
  // Set up by hand because Make supplies a virtual bus.
  TKVHighLevelSetup setup;
  setup.MainThread = &loop;
  setup.Boxes = &boxes;
  setup.MidiSystem = [] { return std::make_unique<TLoopbackMidiSystem>(); };
  setup.DebugOutput = [](std::string_view) {};
  setup.ProgramFile = ProgramFile();
  controller = std::make_unique<TKVHighLevel>(std::move(setup));
  // With no ports there, 0 asks for nothing, so the error is shown once, for the 1.
  TArgs args{"/qmidi", "0", "/qmidi", "1"};
  controller->ParseCommandLine(args);
  EXPECT_EQ(shown.str(),
            "Error: Virtual MIDI bus driver not installed.\nPlease run the installation "
            "program again to add virtual MIDI ports.\n");
}

TEST_F(ControllerCommandLine, MidiPortsByName) {
  TKVHighLevel& kv = Make();
  // The argument "keys" finds the device Keys: the case of a port name does not count.
  TArgs args{"/midiin", "keys", "--midi-out=Synth", "/midiout", "Nowhere"};
  kv.ParseCommandLine(args);
  TMidiManager& ports = kv.Ports();
  EXPECT_TRUE(ports.GetEntry(ports.FindEntry("Keys", true), true)->GetPort().IsOpen());
  EXPECT_TRUE(ports.GetEntry(ports.FindEntry("Synth", false), false)->GetPort().IsOpen());
  // Not plugged in: wanted, and opened when it comes.
  const TMMMidiDev* absent = ports.GetEntry(ports.FindEntry("Nowhere", false), false);
  ASSERT_NE(absent, nullptr);
  EXPECT_TRUE(absent->PendingOpen);
}

TEST_F(ControllerCommandLine, FilesAfterTheirLoadsAreLoadedAtOnce) {
  const std::string first = WriteFile("first.kvpj", test::kProjectText);
  const std::string second = WriteFile("second.kvpj", test::kProjectText);
  TKVHighLevel& kv = Make();
  SetProgramArguments({first});
  // Notes the file; Start does the load.
  kv.ProcessCommandLine();
  kv.Start();
  ASSERT_EQ(kv.Engine()->Project().Count(), 1);

  TArgs merge{"/addproject", second};
  // Adds one preset to the one loaded, while --project below replaces both with its own one.
  kv.ParseCommandLine(merge);
  EXPECT_EQ(kv.Engine()->Project().Count(), 2);
  TArgs replace{"--project", second};
  kv.ParseCommandLine(replace);
  EXPECT_EQ(kv.Engine()->Project().Count(), 1);
  EXPECT_EQ(kv.Engine()->Project().FileName, second);

  TArgs missing{"/project", folder.File("gone.kvpj")};
  Take();
  kv.ParseCommandLine(missing);
  EXPECT_EQ(
      Take(),
      (TMessages{{"ERROR: Project file does not exist: \r\n" + folder.File("gone.kvpj"), 2}}));
}

}  // namespace
}  // namespace korvane
