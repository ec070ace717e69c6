/*
 * Checks what an import of settings does to a running project. An import brings in new alias
 * objects, so the project's default ports, its presets' ports, the ports inside entries and the
 * MIDI Thru routes must all end up on the new aliases of the same names. The fixture starts a
 * controller with a project and open ports; a note sent through MIDI Thru before and after shows
 * that the routing still works. The second test checks that a refused file changes none of this.
 */
#include "app/settings_transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window_settings.h"
#include "app/settings_store.h"
#include "engine/alias_rebinding.h"
#include "engine/midi_action.h"
#include "engine/trans_engine.h"
#include "midi/midi_alias.h"
#include "midi/midi_route.h"

#include "controller_fixture.h"

namespace korvane::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Name and type are read through the pointer the project holds now, and a null pointer counts as a
// failure.
bool Live(const TMidiAlias* alias, std::string_view name, uint8_t type) {
  return alias != nullptr && alias->Name == name && alias->AliasType == type;
}

// The fixture's project (default ports Keys and Synth, a preset on Pads whose entry sends to
// Ghost, MIDI Thru from Pads to Drums), loaded with its ports open.
class SettingsTransfer : public ControllerTest {
 protected:
  // The save callback and the project file are set before Start, and the ports are opened last,
  // once the project is there to say which ones it uses.
  TKVHighLevel& Started() {
    TKVHighLevel& kv = Make();
    // As the main window does: its keys make the file one with settings.
    kv.OnSaveSettings = [](TSettingsStore& writer) { TMainWindowSettings().Write(writer); };
    kv.SetProjectFile(WriteFile("set.kvpj", kProjectText));
    kv.Start();
    kv.OpenUsedPorts(false);
    return kv;
  }

  // A note no entry takes, played on Pads: what MIDI Thru sends to Drums.
  std::vector<Bytes> ThruFromPads() {
    // The status byte is the lowest: 0x7F4190 is sent as 0x90, 0x41, 0x7F, a note-on for note 0x41
    // with velocity 0x7F.
    midi->InjectShort("Pads", 0x7F4190);
    return midi->TakeSent("Drums");
  }
};

TEST_F(SettingsTransfer, AnImportPutsTheProjectOnTheImportedAliasesOfTheSameNames) {
  TKVHighLevel& kv = Started();
  // Shows that MIDI Thru works before the import, so that the same check at the end says something
  // about the import.
  ASSERT_EQ(ThruFromPads(), (std::vector<Bytes>{{0x90, 0x41, 0x7F}}));
  const std::string file = folder.File("mine.kvps");
  ExportSettings(kv, file);
  ASSERT_TRUE(OpenFileStore(file)->SectionExists("MIDI.alias"));

  TTransEngine& engine = *kv.Engine();
  // Kept only to compare addresses; it is not followed after the import.
  const TTransMsg* entryBefore = engine.Project().Get(0)->Get(0);
  ImportSettings(kv, file);

  const TPresetHandler& project = engine.Project();
  EXPECT_TRUE(Live(project.DefaultInPorts.Get(0), "Keys", kAliasMidiIn));
  EXPECT_EQ(project.DefaultInPorts.Get(0)->Device, "Keys");
  EXPECT_TRUE(Live(project.DefaultOutPorts.Get(0), "Synth", kAliasMidiOut));
  const TTransList& preset = *project.Get(0);
  EXPECT_TRUE(Live(preset.DefaultInPorts.Get(0), "Pads", kAliasMidiIn));
  const TTransMsg& entry = *preset.Get(0);
  EXPECT_NE(&entry, entryBefore) << "a walk may still hold the old entry: it is replaced";
  // The cast to a reference throws if the entry's outgoing action is of another type, which fails
  // the test.
  const auto& outgoing = dynamic_cast<const TTransMidiAction&>(*entry.Outgoing);
  EXPECT_TRUE(Live(outgoing.Ports.Get(0), "Ghost", kAliasMidiOut));

  const std::vector<TRouteEnds> routes = ValidRouteEnds();
  ASSERT_EQ(routes.size(), 1u);
  EXPECT_TRUE(Live(routes[0].Route->InAlias, "Pads", kAliasMidiIn));
  EXPECT_TRUE(Live(routes[0].Route->OutAlias, "Drums", kAliasMidiOut));
  EXPECT_EQ(ThruFromPads(), (std::vector<Bytes>{{0x90, 0x41, 0x7F}}));
}

TEST_F(SettingsTransfer, AFileWithoutSettingsIsRefusedAndTheProjectKeepsItsAliases) {
  TKVHighLevel& kv = Started();
  TMidiAlias* keys = kv.Engine()->Project().DefaultInPorts.Get(0);
  EXPECT_THROW(ImportSettings(kv, WriteFile("notes.kvps", "[Other]\nx=1\n")), ESettingsError);
  // The same pointer as before: the refusal comes before any alias is replaced.
  EXPECT_EQ(kv.Engine()->Project().DefaultInPorts.Get(0), keys);
  EXPECT_TRUE(Live(keys, "Keys", kAliasMidiIn));
  EXPECT_EQ(ThruFromPads(), (std::vector<Bytes>{{0x90, 0x41, 0x7F}}));
}

}  // namespace
}  // namespace korvane::test
