#pragma once

#include <QMenu>
#include <QObject>

namespace korvane {

class TTransForm;
class TTrayAnimation;

// The tray icon's menu: Exit, the MIDI menu's commands, a check item per preset and Show or
// Minimize (the default item, also a double click on the icon). Minimizing hides the window
// into the tray when the settings ask for it and a tray is there to bring it back. Main thread.
class TTrayMenu final : public QObject {
  Q_OBJECT

 public:
  TTrayMenu(TTrayAnimation& tray, TTransForm& window);

  QMenu& Menu() { return menu_; }
  QMenu& Presets() const { return *presets_; }
  QAction& ShowItem() const { return *show_; }
  // As the menu opens: the presets listed anew, the default item's text.
  void Refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool WindowShown() const;
  void ShowOrMinimize();
  void BringToFront();

  TTransForm& window_;
  QMenu menu_;
  QMenu* presets_;
  QAction* show_;
};

}  // namespace korvane
