/*
 * Checks the plain-text report of a project, comparing whole strings so that labels, spacing and
 * CRLF line ends are all pinned. The fixture builds one preset with two output ports and two
 * entries, plus an unnamed empty one. The first test prints presets singly; the second expects the
 * same preset block inside the project report, after the header.
 */
#include "engine/project_text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/preset_handler.h"
#include "engine/trans_list.h"
#include "engine/translate_params.h"
#include "midi/midi_alias.h"
#include "model_test_support.h"

namespace korvane {
namespace {

class ProjectText : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RegisterModelTestActions();
    TMidiAliasManager& aliases = TMidiAliasManager::Instance();
    keys.Add(aliases.FindOrCreateAlias("Keys", kAliasMidiIn, true));
    synth.Add(aliases.FindOrCreateAlias("Synth", kAliasMidiOut, true));
    synth.Add(aliases.FindOrCreateAlias("Drums", kAliasMidiOut, true));

    project.AddPreset("Lead");
    project.AddPreset("");
    TTransList& lead = *project.Get(0);
    lead.SetDefaultOutPorts(synth);
    for (const char* name : {"up", "down"}) {
      TEntryRef entry = TEntryRef::Make("Trak", nullptr, "Actv01Stop01OutO00", "None");
      entry->Name = name;
      lead.Add(entry);
    }
  }
  // The alias manager is shared by the whole process, so aliases left here would still exist in
  // the next test.
  void TearDown() override { TMidiAliasManager::Instance().ClearAliases(); }

  TMidiAliasList keys;
  TMidiAliasList synth;
  // Must stay above project, whose initializer uses it.
  TGlobalTranslateParams context;
  TPresetHandler project{context, {}};
};

const std::string kLeadBlock =
    "Preset 0: Lead\r\n"
    " Default MIDI OUT ports:  Synth, Drums\r\n"
    "\r\n"
    "Translator 0.0: up\r\n"
    "Options: stop=true\r\n"
    "Incoming: tracked\r\n"
    "Outgoing: (none)\r\n"
    "\r\n"
    "Translator 0.1: down\r\n"
    "Options: stop=true\r\n"
    "Incoming: tracked\r\n"
    "Outgoing: (none)\r\n";

TEST_F(ProjectText, PresetBlockWithItsPortsAndEntries) {
  EXPECT_EQ(PresetAsText(project, 0), kLeadBlock);
  EXPECT_EQ(PresetAsText(project, 1), "Preset 1: (unnamed)\r\n");
  // Index 2 is one past the last preset and gives empty text.
  EXPECT_EQ(PresetAsText(project, 2), "");
}

TEST_F(ProjectText, ProjectHeaderThenEachPresetAfterARule) {
  project.SetFileName("/music/live set.kvpj");
  project.SetAuthor("Ann");
  // Outer blanks and line breaks are trimmed; the inner break stays, which puts the text below its
  // heading.
  project.SetComments("  \r\nfirst line\r\nsecond line\r\n ");
  project.SetDefaultInPorts(keys);
  const std::string rule(61, '_');
  EXPECT_EQ(ProjectAsText(project),
            "Project: live set\r\n"
            " Author:   Ann\r\n"
            " Comments:\r\n"
            "first line\r\nsecond line\r\n"
            "\r\n"
            " Project MIDI IN ports:  Keys\r\n" +
                rule + "\r\n" + kLeadBlock + rule + "\r\nPreset 1: (unnamed)\r\n");

  // A single line of comments goes beside the heading instead.
  project.SetComments(" one line ");
  project.SetAuthorContact("ann@example.org");
  const std::string text = ProjectAsText(project);
  EXPECT_NE(text.find("Author:   Ann\r\n Contact:  ann@example.org\r\n Comments: one line\r\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace korvane
