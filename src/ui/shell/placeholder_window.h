#pragma once

#include <QMainWindow>

class QAction;
class QLabel;

namespace korvane {

class TEventMonitorPanel;

// The main window until the real one takes its place: the program's title, File > Exit, the
// "Log Window" command, the project's name and presets, and the event monitor panel above the
// status bar. It shows; the GUI run (gui_app) does the work.
class TPlaceholderWindow final : public QMainWindow {
  Q_OBJECT

 public:
  explicit TPlaceholderWindow(QWidget* parent = nullptr);

  TEventMonitorPanel& EventMonitor() const { return *eventMonitor_; }
  QAction& LogWindowAction() const { return *logWindow_; }
  // The project's file name (empty: none) and its presets' names, active ones ticked.
  void ShowProject(const QString& fileName, const QStringList& presets, const QList<bool>& active);

 signals:
  void logWindowRequested();
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TEventMonitorPanel* eventMonitor_;
  QAction* logWindow_;
  QLabel* project_;
};

}  // namespace korvane
