#pragma once

#include <QAbstractTableModel>
#include <QRgb>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/list_rows.h"

namespace korvane {

// What the preset list and the translator list have in common: rows rendered beforehand by
// list_rows (the views read only those texts, never the project in the middle of a change),
// a check box and an in-place editable caption in the first column, whose changes are only
// passed on (checkChanged, renamed) for the window to change the project, and the "which
// mapping fired?" glow of each row. Main thread.
class TListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The colour of a row that has just fired, and the list's background it fades into.
  static constexpr QRgb kGlowColour = qRgb(255, 214, 102);
  static constexpr QRgb kListBackground = qRgb(168, 168, 168);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::DropActions supportedDropActions() const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  // Passes an accepted drop on (dropped) and reports it not done: the window moves the rows,
  // and a move done by the drop would have the view clear the dragged rows afterwards.
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  // The row under the last mouse press in the list, where a drag starts; -1: none.
  void SetDragSource(int row) { dragSource_ = row; }

  // 0 (none) to 255 (just fired); rows out of range are passed over.
  void SetGlow(int row, int glow);
  int Glow(int row) const;

 signals:
  void checkChanged(int row, bool checked);
  void renamed(int row, const QString& name);
  // The rows dragged from `sourceRow` were dropped on `dropRow`.
  void dropped(int sourceRow, int dropRow);

 protected:
  TListModel(std::span<const TListColumn> columns, QObject* parent);

  virtual int RowCount() const = 0;
  virtual bool RowChecked(int row) const = 0;
  virtual const std::string& RowText(int row, int column) const = 0;
  virtual bool RowEditable(int /*row*/) const { return true; }

  // Puts freshly rendered rows in place (`replace` swaps them in): the views are reset when
  // the number of rows changes or `reset` asks for it, else told that every row changed, so
  // that their selection stays.
  void ReplaceRows(int newCount, const std::function<void()>& replace, bool reset = false);
  // One row rendered again (`replace` swaps it in).
  void ReplaceRow(int row, const std::function<void()>& replace);

 private:
  // An index of this model's rows.
  bool Valid(const QModelIndex& index) const;

  std::span<const TListColumn> columns_;
  std::vector<int> glow_;
  int dragSource_ = -1;
};

}  // namespace korvane
