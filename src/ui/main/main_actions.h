#pragma once

#include <QObject>
#include <QString>
#include <string_view>
#include <vector>

#include "ui/main/main_commands.h"

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace korvane {

// The QActions of the command table, made once for the window: text, key, icon, hint (tool
// tip and status tip) and objectName from the table. Keys of a list act only while that list
// has the focus. UpdateActions is the one place that enables and checks them.
class TMainActions final : public QObject {
  Q_OBJECT

 public:
  // `window` holds the window-wide keys, the lists their own.
  TMainActions(QWidget& window, QWidget& presetList, QWidget& translatorList);

  // None for an id not in the table.
  QAction* Action(std::string_view id) const;
  void UpdateActions(const TUiState& state);

  // The commands of `place` in table order, with their separators.
  void AddTo(QMenu& menu, TCommandPlace place) const;
  // Buttons of `ids`; an empty id adds a gap.
  template <size_t N>
  void AddTo(QToolBar& toolbar, const std::array<std::string_view, N>& ids) const {
    for (std::string_view id : ids)
      AddButton(toolbar, id);
  }

 signals:
  // A command was chosen, by menu, button or key.
  void triggered(const QString& id);

 private:
  void AddButton(QToolBar& toolbar, std::string_view id) const;

  std::vector<QAction*> actions_;
};

}  // namespace korvane
