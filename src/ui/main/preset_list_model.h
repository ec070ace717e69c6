#pragma once

#include <vector>

#include "engine/list_rows.h"
#include "ui/main/list_model.h"

namespace korvane {

class TPresetHandler;

// The preset list: one row per preset of the project, "Preset" and "#", the check box
// standing for the preset's active state. Main thread.
class TPresetListModel final : public TListModel {
  Q_OBJECT

 public:
  explicit TPresetListModel(const TPresetHandler& project, QObject* parent = nullptr);

  // Every row rendered again.
  void Refresh();
  // The row of the preset at `position`; nothing when it has no row.
  void RefreshRow(int position);

 protected:
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  bool RowChecked(int row) const override { return rows_[row].Checked; }
  const std::string& RowText(int row, int column) const override;
  bool RowEditable(int row) const override;

 private:
  const TPresetHandler& project_;
  std::vector<TPresetRow> rows_;
};

}  // namespace korvane
