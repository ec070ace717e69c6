/*
 * Builds a plain main window in code and shows the project as one block of text. The constructor
 * makes the menus, the label and the event monitor panel, then calls ShowProject with empty
 * arguments so that the label starts out saying there is no project. The log window command leaves
 * as the signal logWindowRequested, and Exit goes through close() and so through closeEvent, which
 * emits closed.
 */
#include "ui/shell/placeholder_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/program_identity.h"
#include "ui/monitor/event_monitor_panel.h"

namespace korvane {

TPlaceholderWindow::TPlaceholderWindow(QWidget* parent)
    : QMainWindow(parent),
      eventMonitor_(new TEventMonitorPanel(this)),
      logWindow_(new QAction(tr("Log Window"), this)),
      project_(new QLabel(this)) {
  setObjectName(QStringLiteral("TransForm"));
  setWindowTitle(QString::fromUtf8(kProgramTitle));

  QMenu* file = menuBar()->addMenu(tr("&File"));
  QAction* exit = file->addAction(tr("E&xit"));
  exit->setObjectName(QStringLiteral("Exit"));
  connect(exit, &QAction::triggered, this, &QWidget::close);
  QMenu* view = menuBar()->addMenu(tr("&View"));
  logWindow_->setObjectName(QStringLiteral("LogWindow"));
  logWindow_->setCheckable(true);
  // The host of the window sets the check mark.
  connect(logWindow_, &QAction::triggered, this, [this] {
    // Qt has already flipped a checkable action when triggered arrives. Flipping it back keeps the
    // mark as the host last set it, and setChecked does not emit triggered again.
    logWindow_->setChecked(!logWindow_->isChecked());
    emit logWindowRequested();
  });
  view->addAction(logWindow_);

  project_->setObjectName(QStringLiteral("Project"));
  project_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Plain text keeps markup characters in file or preset names literal.
  project_->setTextFormat(Qt::PlainText);
  project_->setMargin(12);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(project_, 1);
  layout->addWidget(eventMonitor_);
  setCentralWidget(central);
  statusBar();
  ShowProject({}, {}, {});
  resize(760, 480);
}

void TPlaceholderWindow::ShowProject(const QString& fileName, const QStringList& presets,
                                     const QList<bool>& active) {
  QString text = fileName.isEmpty() ? tr("No project") : QFileInfo(fileName).fileName();
  text += QLatin1Char('\n');
  for (qsizetype i = 0; i < presets.size(); ++i) {
    // A list of flags shorter than the presets leaves the rest unticked: presets A and B with
    // active {true} give "[x] A" and "[ ] B".
    const bool on = i < active.size() && active[i];
    text += QStringLiteral("\n%1 %2").arg(on ? QStringLiteral("[x]") : QStringLiteral("[ ]"),
                                          presets[i]);
  }
  project_->setText(text);
}

}  // namespace korvane

namespace korvane {

void TPlaceholderWindow::closeEvent(QCloseEvent* event) {
  // The signal goes out while the close is still under way: Qt hides the window only after this
  // handler returns.
  QMainWindow::closeEvent(event);
  emit closed();
}

}  // namespace korvane
