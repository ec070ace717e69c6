#pragma once

class QTableView;

namespace korvane {

class TListModel;

// Rows of `view` are dragged onto other rows of the same list; the model hears where the drag
// started (the row under the last mouse press) and passes accepted drops on.
void EnableRowDragDrop(QTableView& view, TListModel& model);

}  // namespace korvane
