/*
 * Keeps a rendered copy of the project's presets, one row for each, so that the texts and check
 * marks are answered from rows_ and not from the project. A change in the project therefore shows
 * only after Refresh or RefreshRow.
 */
#include "ui/main/preset_list_model.h"

#include "engine/preset_handler.h"
#include "engine/preset_naming.h"

namespace korvane {

TPresetListModel::TPresetListModel(const TPresetHandler& project, QObject* parent)
    : TListModel(kPresetColumns, parent), project_(project) {
  Refresh();
}

void TPresetListModel::Refresh() {
  std::vector<TPresetRow> rows;
  rows.reserve(project_.Count());
  for (int i = 0; i < project_.Count(); ++i)
    rows.push_back(RenderPresetRow(*project_.Get(i), i));
  // The count is taken before the callback moves the rows away; the base class runs the callback
  // when rows_ is to change.
  ReplaceRows(static_cast<int>(rows.size()), [&] { rows_ = std::move(rows); });
}

void TPresetListModel::RefreshRow(int position) {
  const TTransList* preset = project_.Get(position);
  if (preset == nullptr) return;
  ReplaceRow(position, [&] { rows_[position] = RenderPresetRow(*preset, position); });
}

const std::string& TPresetListModel::RowText(int row, int column) const {
  return column == 0 ? rows_[row].Caption : rows_[row].Number;
}

bool TPresetListModel::RowEditable(int row) const {
  return PresetNameEditable(rows_[row].Caption);
}

}  // namespace korvane
