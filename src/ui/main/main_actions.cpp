/*
 * Turns the command table into QActions and keeps them in table order, so that an index into
 * kMainCommands is also an index into actions_. The constructor has to fill the whole vector,
 * because lookup, updating and menu filling all rely on that match. Whichever way an action is
 * triggered, it ends in one signal that carries the command's id.
 */
#include "ui/main/main_actions.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

namespace korvane {
namespace {

QString Text(std::string_view text) {
  // The length is passed along because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

const TCommand* FindCommand(std::string_view id) {
  for (const TCommand& command : kMainCommands) {
    if (command.Id == id) return &command;
  }
  return nullptr;
}

TMainActions::TMainActions(QWidget& window, QWidget& presetList, QWidget& translatorList)
    : QObject(&window) {
  for (const TCommand& command : kMainCommands) {
    QWidget& owner = command.Scope == TCommandScope::PresetList       ? presetList
                     : command.Scope == TCommandScope::TranslatorList ? translatorList
                                                                      : window;
    auto* action = new QAction(Text(command.Text), &owner);
    action->setObjectName(Text(command.Id));
    if (!command.Key.empty()) {
      action->setShortcut(QKeySequence(Text(command.Key), QKeySequence::PortableText));
      // Both lists have keys of the same name; each acts in its own list.
      action->setShortcutContext(command.Scope == TCommandScope::Window
                                     ? Qt::WindowShortcut
                                     : Qt::WidgetWithChildrenShortcut);
      // Menus show the key right-aligned beside the caption.
      action->setShortcutVisibleInContextMenu(true);
    }
    if (!command.Icon.empty())
      action->setIcon(
          QIcon(QStringLiteral(":/icons/") + Text(command.Icon) + QStringLiteral(".svg")));
    if (!command.Hint.empty()) {
      action->setToolTip(Text(command.Hint));
      action->setStatusTip(Text(command.Hint));
    }
    // Must be set before UpdateActions, since setChecked does nothing on an action that is not
    // checkable.
    action->setCheckable(command.Checked != nullptr);
    // Being its parent is not enough: a shortcut works through the widgets the action was added
    // to.
    owner.addAction(action);
    const QString id = Text(command.Id);
    // The id is captured by value because the lambda outlives this loop.
    connect(action, &QAction::triggered, this, [this, id] { emit triggered(id); });
    actions_.push_back(action);
  }
}

QAction* TMainActions::Action(std::string_view id) const {
  for (size_t i = 0; i < kMainCommands.size(); ++i) {
    if (kMainCommands[i].Id == id) return actions_[i];
  }
  return nullptr;
}

void TMainActions::UpdateActions(const TUiState& state) {
  for (size_t i = 0; i < kMainCommands.size(); ++i) {
    const TCommand& command = kMainCommands[i];
    actions_[i]->setEnabled(command.Enabled(state));
    // A click flips the mark by itself; this brings it back in line with the state. setChecked
    // does not emit triggered, so no command runs from here.
    if (command.Checked != nullptr) actions_[i]->setChecked(command.Checked(state));
  }
}

void TMainActions::AddTo(QMenu& menu, TCommandPlace place) const {
  for (size_t i = 0; i < kMainCommands.size(); ++i) {
    // Table order is kept within a place, even if its commands do not stand together in the table.
    if (kMainCommands[i].Place != place) continue;
    if (kMainCommands[i].SeparatorBefore) menu.addSeparator();
    menu.addAction(actions_[i]);
  }
}

// An id that is not in the table gives a separator too, the same as an empty one.
void TMainActions::AddButton(QToolBar& toolbar, std::string_view id) const {
  if (QAction* action = Action(id)) {
    toolbar.addAction(action);
  } else {
    toolbar.addSeparator();
  }
}

}  // namespace korvane
