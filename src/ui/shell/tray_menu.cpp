/*
 * Builds the tray icon's context menu and ties the icon to the main window. Refresh brings the
 * preset list and the text of the show item up to date, once at construction and again whenever
 * the menu is about to open. The show item and a double click on the icon both end in
 * ShowOrMinimize or BringToFront, chosen from the window's current state. An event filter on the
 * window hides it after minimizing when the settings ask for that. The window is held by reference
 * and must outlive this object.
 */
#include "ui/shell/tray_menu.h"

#include <QApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/project_editing.h"
#include "app/tray_menu_state.h"
#include "ui/main/main_actions.h"
#include "ui/main/main_window.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/tray_icon.h"

namespace korvane {

TTrayMenu::TTrayMenu(TTrayAnimation& tray, TTransForm& window) : window_(window) {
  QAction* exit = menu_.addAction(ShownText(kTrayExitText));
  connect(exit, &QAction::triggered, &window, &QWidget::close);
  menu_.addSeparator();
  // The window's own actions: the commands are the MIDI menu's.
  QMenu* midi = menu_.addMenu(ShownText(kTrayMidiText));
  window.Actions().AddTo(*midi, TCommandPlace::Midi);
  menu_.addSeparator();
  presets_ = menu_.addMenu(ShownText(kTrayPresetsText));
  show_ = menu_.addAction(ShownText(kTrayMinimizeText));
  menu_.setDefaultAction(show_);
  connect(show_, &QAction::triggered, this, [this] { ShowOrMinimize(); });
  connect(&menu_, &QMenu::aboutToShow, this, [this] { Refresh(); });
  connect(&tray.Icon(), &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason != QSystemTrayIcon::DoubleClick) return;
            // A null activeWindow means that no window of this program has the focus, so a window
            // that is shown may still lie behind others.
            if (IconDoubleClickStep(WindowShown(), QApplication::activeWindow() != nullptr) ==
                TWindowStep::BringToFront) {
              BringToFront();
            } else {
              ShowOrMinimize();
            }
          });
  tray.Icon().setContextMenu(&menu_);
  window.installEventFilter(this);
  Refresh();
}

void TTrayMenu::Refresh() {
  const TTrayMenuState state = TrayMenuState(window_.Editing().Project(), WindowShown());
  // The menu owns the actions it created, so clear() deletes them together with their connections
  // to old positions.
  presets_->clear();
  for (size_t i = 0; i < state.Presets.size(); ++i) {
    const TTrayPresetItem& item = state.Presets[i];
    QAction* action = presets_->addAction(ShownText(item.Caption));
    action->setCheckable(true);
    action->setChecked(item.Checked);
    // The position is copied into the handler and is the preset's index in the list just read.
    connect(action, &QAction::triggered, this, [this, position = static_cast<int>(i)](bool on) {
      window_.SetPresetActive(position, on);
    });
  }
  // menuAction is the submenu's entry in the tray menu, so disabling it greys out the whole list.
  presets_->menuAction()->setEnabled(state.PresetsEnabled);
  show_->setText(ShownText(state.ShowText));
}

bool TTrayMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::WindowStateChange) {
    const TMainWindowSettings& settings = window_.Settings();
    if (window_.isMinimized() &&
        MinimizeHidesWindow(QSystemTrayIcon::isSystemTrayAvailable(), settings.ShowTrayIcon,
                            settings.MinimizeToTray)) {
      // Hidden once the minimizing is through.
      QTimer::singleShot(0, &window_, [this] {
        // Asked again, because the window may have been restored between the queueing and this
        // call.
        if (window_.isMinimized()) window_.hide();
      });
    }
  }
  // The event is only watched here; the base class returns false, so the window still handles it.
  return QObject::eventFilter(watched, event);
}

bool TTrayMenu::WindowShown() const {
  // Qt counts a minimized window as visible, so both tests are needed.
  return window_.isVisible() && !window_.isMinimized();
}

void TTrayMenu::ShowOrMinimize() {
  if (ShowItemStep(WindowShown()) == TWindowStep::Minimize) {
    window_.showMinimized();
    return;
  }
  // Covers both ways of not being shown: it makes a hidden window visible and ends the minimized
  // state.
  window_.showNormal();
  BringToFront();
}

void TTrayMenu::BringToFront() {
  window_.raise();
  window_.activateWindow();
}

}  // namespace korvane
