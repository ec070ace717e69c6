#pragma once

#include <vector>

#include "engine/list_rows.h"
#include "ui/main/list_model.h"

namespace korvane {

class TTransList;

// The translator list: the entries of the current preset in the five columns, the check box
// standing for the entry's Active option. Main thread.
class TTranslatorListModel final : public TListModel {
  Q_OBJECT

 public:
  explicit TTranslatorListModel(QObject* parent = nullptr);

  // The preset whose entries are shown (none: no rows), rendered at once. It must stay alive
  // until the next SetPreset.
  void SetPreset(const TTransList* preset);
  const TTransList* Preset() const { return preset_; }
  // Friendly (short) action descriptions; every row rendered again.
  void SetFriendly(bool friendly);
  bool Friendly() const { return friendly_; }
  // Every row rendered again.
  void Refresh();

 protected:
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  bool RowChecked(int row) const override { return rows_[row].Checked; }
  const std::string& RowText(int row, int column) const override {
    return rows_[row].Texts[column];
  }

 private:
  void Render(bool reset);

  const TTransList* preset_ = nullptr;
  bool friendly_ = false;
  std::vector<TTranslatorRow> rows_;
};

}  // namespace korvane
