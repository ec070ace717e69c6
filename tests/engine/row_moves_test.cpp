#include "engine/row_moves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/move_element.h"

namespace korvane {
namespace {

using Rows = std::vector<int>;

// Moves rows "0".."n-1" of a list and gives the list and the selection afterwards.
struct TMoved {
  std::string Order;
  Rows Selected;
};

TMoved Move(int rowCount, const Rows& selected, int offset) {
  std::vector<char> items;
  for (int i = 0; i < rowCount; ++i)
    items.push_back(static_cast<char>('0' + i));
  const Rows after = MoveSelectedRows(rowCount, selected, offset,
                                      [&](int from, int to) { MoveElement(items, from, to); });
  return {std::string(items.begin(), items.end()), after};
}

TEST(RowMoves, SelectedRowsMoveByTheOffsetKeepingTheirGaps) {
  struct TCase {
    Rows selected;
    int offset;
    std::string order;
    Rows after;
  };
  const TCase cases[] = {
      {{2, 4}, -1, "02143", {1, 3}},
      {{4, 2}, TopOffset({2, 4}), "20413", {0, 2}},
      {{0, 1}, BottomOffset(5, {0, 1}), "23401", {3, 4}},
      {{1, 2}, 1, "03124", {2, 3}},
      // Row 0 cannot go up: nothing moves.
      {{0}, -1, "01234", {0}},
      {{0, 3}, -1, "01234", {0, 3}},
      {{1, 3}, 1, "02143", {2, 4}},
      // The walk stops at the first row that would leave the list.
      {{2, 4}, 1, "01234", {2, 4}},
      {{}, 1, "01234", {}},
  };
  for (const TCase& c : cases) {
    const TMoved moved = Move(5, c.selected, c.offset);
    EXPECT_EQ(moved.Order, c.order) << testing::PrintToString(c.selected) << c.offset;
    EXPECT_EQ(moved.Selected, c.after) << testing::PrintToString(c.selected) << c.offset;
  }
}

TEST(RowMoves, DragOffsetIsLimitedToTopAndBottom) {
  EXPECT_EQ(DragOffset(5, {1, 2}, 1, 3), 2);
  EXPECT_EQ(DragOffset(5, {1, 2}, 2, 0), -1);
  EXPECT_EQ(DragOffset(5, {1, 2}, 1, 4), 2);
  EXPECT_EQ(DragOffset(5, {3}, 3, 3), 0);
}

TEST(RowMoves, DropsAreTakenOnlyOnARowFromADragThatStartedOnARow) {
  struct TCase {
    int rowCount;
    int sourceRow;
    int dropRow;
    bool accepted;
  };
  const TCase cases[] = {
      {5, 1, 3, true},
      {5, 4, 0, true},
      {5, 2, 2, true},
      // Dropped below the last row, or the drag started off the rows.
      {5, 1, -1, false},
      {5, 1, 5, false},
      {5, -1, 2, false},
      // The source row went away meanwhile.
      {3, 4, 1, false},
      {0, 0, 0, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DropAccepted(c.rowCount, c.sourceRow, c.dropRow), c.accepted)
        << c.rowCount << " " << c.sourceRow << " " << c.dropRow;
}

}  // namespace
}  // namespace korvane
