/*
 * Renders the entries of the current preset into rows_, from which the view's questions are
 * answered. SetPreset, SetFriendly and Refresh all lead to Render, and only a different preset
 * asks for a reset.
 */
#include "ui/main/translator_list_model.h"

#include "engine/trans_list.h"

namespace korvane {

TTranslatorListModel::TTranslatorListModel(QObject* parent)
    : TListModel(kTranslatorColumns, parent) {}

void TTranslatorListModel::SetPreset(const TTransList* preset) {
  // Another preset's rows: nothing of the old selection applies.
  const bool other = preset != preset_;
  preset_ = preset;
  Render(other);
}

void TTranslatorListModel::SetFriendly(bool friendly) {
  if (friendly == friendly_) return;
  friendly_ = friendly;
  Refresh();
}

void TTranslatorListModel::Refresh() {
  Render(false);
}

void TTranslatorListModel::Render(bool reset) {
  std::vector<TTranslatorRow> rows;
  if (preset_ != nullptr) {
    // The guard covers the count and the loop, so both see the same entries, and ends with this
    // block, before ReplaceRows runs.
    TTransListGuard guard(*preset_, false);
    rows.reserve(preset_->CountLocked());
    for (int i = 0; i < preset_->CountLocked(); ++i)
      rows.push_back(RenderTranslatorRow(*preset_->GetLocked(i), i, friendly_));
  }
  ReplaceRows(
      static_cast<int>(rows.size()), [&] { rows_ = std::move(rows); }, reset);
}

}  // namespace korvane
