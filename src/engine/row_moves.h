#pragma once

#include <functional>
#include <vector>

namespace korvane {

// Moving the selected rows of a list (presets or translators) by an offset, keeping the gaps
// between them.

// The rows in list order, each once.
std::vector<int> SortedRows(std::vector<int> rows);

// The offsets of Top and Bottom: the first selected row to 0, the last one to the end.
int TopOffset(const std::vector<int>& selected);
int BottomOffset(int rowCount, const std::vector<int>& selected);
// A drop is taken only on a row, and only while the row the drag started on (-1: none) is
// still one of the list's.
bool DropAccepted(int rowCount, int sourceRow, int dropRow);
// A drop on `dropRow` of a drag that started on `sourceRow`, limited to Top and Bottom.
int DragOffset(int rowCount, const std::vector<int>& selected, int sourceRow, int dropRow);

// Moves each selected row by `offset`, the last first when moving down and the first first
// otherwise, through `move(from, to)`; stops at the first row whose target lies outside the
// list. Returns the selection afterwards, in list order.
std::vector<int> MoveSelectedRows(int rowCount, std::vector<int> selected, int offset,
                                  const std::function<void(int from, int to)>& move);

}  // namespace korvane
