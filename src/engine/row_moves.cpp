/*
 * Works out how far a selection can move and carries the move out one row at a time through a
 * callback. Rows count from 0.
 */
#include "engine/row_moves.h"

#include <algorithm>
#include <utility>

namespace korvane {

std::vector<int> SortedRows(std::vector<int> rows) {
  std::ranges::sort(rows);
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

int TopOffset(const std::vector<int>& selected) {
  return selected.empty() ? 0 : -std::ranges::min(selected);
}

int BottomOffset(int rowCount, const std::vector<int>& selected) {
  return selected.empty() ? 0 : rowCount - 1 - std::ranges::max(selected);
}

bool DropAccepted(int rowCount, int sourceRow, int dropRow) {
  auto isRow = [rowCount](int row) { return row >= 0 && row < rowCount; };
  return isRow(sourceRow) && isRow(dropRow);
}

int DragOffset(int rowCount, const std::vector<int>& selected, int sourceRow, int dropRow) {
  const int top = TopOffset(selected);
  const int bottom = BottomOffset(rowCount, selected);
  // With 10 rows and rows 3 and 5 selected the limits are -3 and 4, so a drag from row 3 to row 9
  // moves by 4 instead of 6.
  return std::clamp(dropRow - sourceRow, std::min(top, bottom), std::max(top, bottom));
}

std::vector<int> MoveSelectedRows(int rowCount, std::vector<int> selected, int offset,
                                  const std::function<void(int from, int to)>& move) {
  selected = SortedRows(std::move(selected));
  if (offset == 0) return selected;
  // Moving down, the last row goes first, so that no row overtakes another.
  if (offset > 0) std::ranges::reverse(selected);
  for (int& row : selected) {
    const int target = row + offset;
    // The row nearest the edge comes first, so for rows inside the list it either stops the loop
    // before anything has moved, or all of them fit.
    if (target < 0 || target >= rowCount) break;
    move(row, target);
    row = target;
  }
  std::ranges::sort(selected);
  return selected;
}

}  // namespace korvane
