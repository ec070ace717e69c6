/*
 * Runs tables of row selections through the functions that decide which preset and translator
 * commands are enabled and which translator row comes next or before. Results are compared as
 * whole structs or row numbers, and the table loops print the selection of a failing case. Rows
 * count from 0.
 */
#include "app/command_enabling.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/preset_handler.h"
#include "engine/translate_params.h"

namespace korvane {
namespace {

using Rows = std::vector<int>;

TEST(CommandEnabling, PresetCommandsFollowTheSelection) {
  TGlobalTranslateParams context;
  TPresetHandler project(context, {});
  project.AddPreset("A");
  project.AddPreset("B");
  struct TCase {
    Rows selected;
    TPresetCommandsEnabled enabled;
  };
  const TCase cases[] = {
      {{}, {true, false, false, false}},
      {{1}, {true, true, true, true}},
      // A row that stands for no preset (a list being rebuilt).
      {{5}, {true, false, false, true}},
      {{0, 1}, {true, false, true, false}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PresetCommandsEnabled(project, c.selected), c.enabled)
        << testing::PrintToString(c.selected);
}

TEST(CommandEnabling, TranslatorCommandsFollowTheSelectionAndTheClipboard) {
  EXPECT_EQ(TranslatorCommandsEnabled(0, false), (TTranslatorCommandsEnabled{}));
  EXPECT_EQ(TranslatorCommandsEnabled(1, true),
            (TTranslatorCommandsEnabled{true, true, true, true, true}));
  EXPECT_EQ(TranslatorCommandsEnabled(3, false),
            (TTranslatorCommandsEnabled{true, true, true, false, false}));
}

TEST(CommandEnabling, NextAndPreviousTranslator) {
  struct TCase {
    Rows selected;
    int rows;
    int next;
    int previous;
  };
  // -1 stands for no such row. With four rows, row 1 gives 2 and 0, while row 3 has nothing after
  // it. An empty selection starts from the ends, 0 and 3, and two selected rows give -1 both ways.
  const TCase cases[] = {
      {{}, 4, 0, 3},   {{}, 0, -1, -1}, {{1}, 4, 2, 0},
      {{0}, 4, 1, -1}, {{3}, 4, -1, 2}, {{1, 2}, 4, -1, -1},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(NextTranslatorRow(c.selected, c.rows), c.next) << testing::PrintToString(c.selected);
    EXPECT_EQ(PreviousTranslatorRow(c.selected, c.rows), c.previous)
        << testing::PrintToString(c.selected);
  }
}

}  // namespace
}  // namespace korvane
