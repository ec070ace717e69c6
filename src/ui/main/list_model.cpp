/*
 * Serves rendered row texts, check marks and glow colours to Qt's views through the virtual Row
 * methods of a derived class. Edits and drops go the other way as signals and change nothing here;
 * new content arrives only when the derived class calls ReplaceRows or ReplaceRow. Those two run
 * the swap and then tell the views what to read again. The glow values are kept apart from the
 * rows and are resized only on a reset.
 */
#include "ui/main/list_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

#include "engine/row_moves.h"
#include "ui/shell/qt_text.h"

namespace korvane {
namespace {

// Mixes each channel in whole numbers: 0 gives the list background, 255 the full glow colour. At
// 128 red is 168 + 87 * 128 / 255 = 211, and the whole colour is (211, 191, 135).
QColor Blend(int glow) {
  const QColor from(TListModel::kListBackground);
  const QColor to(TListModel::kGlowColour);
  auto mix = [glow](int a, int b) { return a + (b - a) * glow / 255; };
  return {mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue())};
}

}  // namespace

TListModel::TListModel(std::span<const TListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns) {}

int TListModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : RowCount();
}

int TListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TListModel::data(const QModelIndex& index, int role) const {
  if (!Valid(index)) return {};
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
      return ShownText(RowText(row, column));
    case Qt::CheckStateRole:
      if (column != 0) return {};
      return RowChecked(row) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      return columns_[column].RightAligned ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                           : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      // Without a glow no brush is given, so the view paints its usual background.
      if (Glow(row) == 0) return {};
      return QBrush(Blend(Glow(row)));
    default:
      return {};
  }
}

QVariant TListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const TListColumn& column = columns_[section];
  if (role == Qt::DisplayRole) return ShownText(column.Title);
  if (role == Qt::TextAlignmentRole)
    return column.RightAligned ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                               : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags TListModel::flags(const QModelIndex& index) const {
  // An index outside the rows gets no flags, so it can be neither selected nor dropped on.
  if (!Valid(index)) return Qt::NoItemFlags;
  Qt::ItemFlags flags =
      Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  if (index.column() == 0) {
    flags |= Qt::ItemIsUserCheckable;
    if (RowEditable(index.row())) flags |= Qt::ItemIsEditable;
  }
  return flags;
}

bool TListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!Valid(index) || index.column() != 0) return false;
  if (role == Qt::CheckStateRole) {
    // True tells the view that the edit was taken, although the row still holds its old state. It
    // changes when the receiver of the signal has the row rendered again.
    emit checkChanged(index.row(), value.toInt() == Qt::Checked);
    return true;
  }
  if (role == Qt::EditRole) {
    emit renamed(index.row(), value.toString());
    return true;
  }
  return false;
}

Qt::DropActions TListModel::supportedDropActions() const {
  return Qt::MoveAction;
}

bool TListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent) const {
  // Only a drop on a row has a parent; one between rows or below them is not taken.
  return QAbstractTableModel::canDropMimeData(data, action, row, column, parent) &&
         action == Qt::MoveAction && Valid(parent) &&
         DropAccepted(RowCount(), dragSource_, parent.row());
}

bool TListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                              const QModelIndex& parent) {
  if (canDropMimeData(data, action, row, column, parent)) emit dropped(dragSource_, parent.row());
  return false;
}

bool TListModel::Valid(const QModelIndex& index) const {
  // Turns away indexes of another model and ones kept from before the list became shorter; data,
  // flags and setData rely on this before they use the row.
  return index.isValid() && index.model() == this && !index.parent().isValid() &&
         index.row() < RowCount() && index.column() < columnCount();
}

void TListModel::SetGlow(int row, int glow) {
  if (row < 0 || row >= static_cast<int>(glow_.size())) return;
  glow = std::clamp(glow, 0, 255);
  // An unchanged value emits nothing, which spares the views a repaint.
  if (glow_[row] == glow) return;
  glow_[row] = glow;
  emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::BackgroundRole});
}

int TListModel::Glow(int row) const {
  return row >= 0 && row < static_cast<int>(glow_.size()) ? glow_[row] : 0;
}

void TListModel::ReplaceRows(int newCount, const std::function<void()>& replace, bool reset) {
  // RowCount() still gives the old count here, so the comparison must come before replace().
  if (reset || newCount != RowCount()) {
    // The swap has to happen between begin and end, as views may not see the row count change
    // outside a reset. The glow starts again at 0 for all rows.
    beginResetModel();
    replace();
    glow_.assign(newCount, 0);
    endResetModel();
    return;
  }
  replace();
  // With the same count the glow values stay with their row numbers. An empty list has no last row
  // to name, so nothing is emitted.
  if (newCount > 0) emit dataChanged(index(0, 0), index(newCount - 1, columnCount() - 1));
}

void TListModel::ReplaceRow(int row, const std::function<void()>& replace) {
  if (row < 0 || row >= RowCount()) return;
  replace();
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

}  // namespace korvane
