/*
 * Checks the names proposed for new and copied presets, and the rules for names a user enters.
 * Each function reads the presets already in the handler and returns a name or an error text,
 * where an empty error means that the name is accepted. Whether a name is taken is decided without
 * regard to case.
 */
#include "engine/preset_naming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/preset_handler.h"
#include "engine/translate_params.h"

namespace korvane {
namespace {

class PresetNaming : public ::testing::Test {
 protected:
  void Add(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      ASSERT_TRUE(project.AddPreset(name)) << name;
  }

  TGlobalTranslateParams context;
  TPresetHandler project{context, {}};
};

TEST_F(PresetNaming, NewPresetTakesTheFirstFreeNumberIgnoringCase) {
  EXPECT_EQ(NewPresetName(project), "New Preset");
  Add({"New Preset", "new preset 2"});
  EXPECT_EQ(NewPresetName(project), "New Preset 3");
  Add({"New Preset 4"});
  // The lowest free number counts, not the one after the highest: 4 is taken but 3 is still free.
  EXPECT_EQ(NewPresetName(project), "New Preset 3");
}

TEST_F(PresetNaming, CopyNamesDropAnEarlierCopyPrefixAndCountUp) {
  struct TCase {
    std::vector<std::string> existing;
    std::string source;
    std::string expected;
  };
  // An earlier copy prefix is removed, then the plain "Copy of" is tried, then the numbers from 2.
  // "Copy (50) of Pads" thus becomes "Pads", whose plain copy name is free. Names in use are
  // compared without regard to case, which is why the third copy of "Drums" gets number 3.
  const TCase cases[] = {
      {{"Drums"}, "Drums", "Copy of Drums"},
      {{"Drums", "Copy of Drums"}, "Drums", "Copy (2) of Drums"},
      {{"Copy (3) of Drums", "Copy of Drums"}, "Copy (3) of Drums", "Copy (2) of Drums"},
      {{"Copy of Drums"}, "Copy of Drums", "Copy (2) of Drums"},
      {{"Drums", "COPY OF DRUMS", "copy (2) of drums"}, "Drums", "Copy (3) of Drums"},
      {{"Copy (50) of Pads"}, "Copy (50) of Pads", "Copy of Pads"},
      // Beyond 50 the number is part of the name.
      {{"Copy (51) of Pads"}, "Copy (51) of Pads", "Copy of Copy (51) of Pads"},
      // The prefix is matched as written.
      {{"copy of Bass"}, "copy of Bass", "Copy of copy of Bass"},
      {{}, "", "Copy of "},
  };
  for (const TCase& c : cases) {
    // A handler for each case keeps the names of one case from taking those of the next.
    TGlobalTranslateParams ownContext;
    TPresetHandler own(ownContext, {});
    for (const std::string& name : c.existing)
      own.AddPreset(name);
    EXPECT_EQ(CopyOfPresetName(own, c.source), c.expected) << c.source;
  }
}

TEST_F(PresetNaming, NameCheckRefusesNoneEmptyAndTakenNames) {
  Add({"Drums", "Keys"});
  struct TCase {
    std::string name;
    // The index of the preset that is being renamed, or -1 when the name is for none of the
    // existing ones.
    int position;
    std::string error;
  };
  // "DRUMS" is refused at position 1, because it belongs to preset 0, and accepted at 0. The
  // reserved name is refused at either position and in any case.
  const TCase cases[] = {
      {"[NONE]", -1, "You can't name a Preset \"[none]\"."},
      {"[none]", 0, "You can't name a Preset \"[none]\"."},
      {"", 0, "This is an invalid name for a Preset"},
      {"drums", -1, "A Preset with this name already exists !"},
      {"DRUMS", 1, "A Preset with this name already exists !"},
      // Its own name, in another case: a rename of the same preset.
      {"DRUMS", 0, ""},
      {"Pads", -1, ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PresetNameError(project, c.name, c.position), c.error) << c.name << c.position;

  EXPECT_FALSE(PresetNameEditable("[None]"));
  EXPECT_TRUE(PresetNameEditable("Drums"));
}

TEST(TranslatorNaming, OnlyAnEmptyNameIsRefused) {
  EXPECT_EQ(TranslatorNameError(""), "This is no valid name.");
  // A blank counts as a name, since the text is not trimmed.
  EXPECT_EQ(TranslatorNameError(" "), "");
}

}  // namespace
}  // namespace korvane
