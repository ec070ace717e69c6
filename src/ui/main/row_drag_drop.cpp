#include "ui/main/row_drag_drop.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTableView>

#include "ui/main/list_model.h"

namespace korvane {
namespace {

// Tells the model the row under each mouse press, before the view starts a drag from there.
class TPressWatch final : public QObject {
 public:
  TPressWatch(QTableView& view, TListModel& model) : QObject(&view), view_(view), model_(model) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* press = static_cast<const QMouseEvent*>(event);
      model_.SetDragSource(view_.indexAt(press->position().toPoint()).row());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QTableView& view_;
  TListModel& model_;
};

}  // namespace

void EnableRowDragDrop(QTableView& view, TListModel& model) {
  view.setDragEnabled(true);
  view.setAcceptDrops(true);
  view.setDragDropMode(QAbstractItemView::InternalMove);
  view.setDefaultDropAction(Qt::MoveAction);
  // Drops land on rows, never between them.
  view.setDragDropOverwriteMode(true);
  view.setDropIndicatorShown(true);
  view.viewport()->installEventFilter(new TPressWatch(view, model));
}

}  // namespace korvane
