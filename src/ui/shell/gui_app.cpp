#include "ui/shell/gui_app.h"

#include <QApplication>
#include <QTimer>
#include <exception>
#include <memory>

#include "app/controller_session.h"
#include "app/headless_app.h"
#include "app/kv_high_level.h"
#include "app/message_severity.h"
#include "app/program_identity.h"
#include "app/settings_store.h"
#include "app/stop_request.h"
#include "engine/trans_engine.h"
#include "ui/main/main_window.h"
#include "ui/monitor/error_window.h"
#include "ui/monitor/event_monitor_host.h"
#include "ui/monitor/log_window_host.h"
#include "ui/shell/application_activation.h"
#include "ui/shell/display_probe.h"
#include "ui/shell/icon_resources.h"
#include "ui/shell/qt_main_thread.h"
#include "ui/shell/qt_message_boxes.h"
#include "ui/shell/qt_one_shot_timer.h"
#include "ui/shell/tray_icon.h"
#include "ui/shell/tray_menu.h"

namespace korvane {
namespace {

// How soon a stop signal is noticed.
constexpr int kStopPollMs = 100;

class TGuiRun {
 public:
  explicit TGuiRun(const THeadlessOptions& options)
      : options_(options),
        boxes_([this]() -> QWidget* { return window_.get(); }),
        session_(options, mainThread_, boxes_, CreateQtOneShotTimer) {
    session_.Controller().OnMessage = [this](const std::string& text, int severity) {
      if (severity == kError) errors_.AddError(text);
    };
  }

  int Run(const std::function<void(TGuiParts& parts)>& shown) {
    const TControllerSession::TStarted started = session_.Start(true);
    if (started.CloseMode) return kExitOk;
    TKVHighLevel& controller = session_.Controller();
    window_ = std::make_unique<TTransForm>(controller, mainThread_, boxes_, errors_);
    if (!options_.SaveSettings) window_->KeepSettingsUnwritten();
    TTransForm& window = *window_;
    KeepWindowSettings(window);
    // Gone before the engine is.
    auto activation = std::make_unique<QObject>();
    FollowApplicationActivation(controller.Engine()->Context().Keys, *activation);
    TTrayAnimation tray;
    TTrayMenu trayMenu(tray, window);
    tray.SetShown(true);
    TEventMonitorHost monitor(mainThread_, window.EventMonitor(), &tray);
    monitor.SetEngine(controller.Engine());
    QObject::connect(&window, &TTransForm::eventMonitorChanged, &window,
                     [&monitor, &tray](bool on) {
                       monitor.Update(on, tray.Shown() && tray.AnimationPossible());
                     });
    window.show();
    monitor.Update(window.EventMonitorOn(), tray.Shown() && tray.AnimationPossible());

    QTimer devices;
    QObject::connect(&devices, &QTimer::timeout, [&controller] { controller.PollDevices(); });
    devices.start(static_cast<int>(kDevicePollInterval.count()));
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, &window, [&window] {
      if (ProgramStopRequested()) window.CloseWithoutAsking();
    });
    stop.start(kStopPollMs);
    // Alive until the loop ends: what `shown` starts may look at it later.
    TGuiParts parts{session_, window, window.Log(), errors_};
    if (shown) shown(parts);
    // Closing the main window ends the program, whatever other window is open.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&window, &TTransForm::closed, qApp, &QCoreApplication::quit);
    QApplication::exec();

    // Nothing shows what happens any more; then the controller ends.
    activation.reset();
    window.Log().Close();
    monitor.Update(false, false);
    monitor.SetEngine(nullptr);
    tray.SetShown(false);
    errors_.Close();
    // A close the user confirmed has written the settings back already.
    const bool saved = window.CloseConfirmed();
    // The window outlives the engine, which ending the session destroys.
    window.StopFollowingProject();
    session_.End(options_.SaveSettings && !saved);
    return kExitOk;
  }

 private:
  // The main window's keys and the recent files come from the user's settings and go back with
  // the other settings, where they came from.
  void KeepWindowSettings(TTransForm& window) {
    try {
      const std::unique_ptr<TSettingsStore> store = OpenRegistryStore(WriteKeyPath(), false);
      window.Recent().Load(*store);
      window.Settings().Read(*store);
    } catch (const std::exception& error) {
      session_.Controller().Message(error.what(), kDetail);
    }
    window.ApplySettings();
  }

  const THeadlessOptions& options_;
  TQtMainThread mainThread_;
  TQtMessageBoxes boxes_;
  TErrorWindow errors_;
  // Made before and destroyed after the windows.
  TControllerSession session_;
  std::unique_ptr<TTransForm> window_;
};

}  // namespace

std::optional<int> RunGui(const THeadlessOptions& options, int& argc, char** argv) {
  if (!PrepareDisplay()) return std::nullopt;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
  QApplication::setDesktopFileName(QStringLiteral("korvane"));
  InitUiResources();
  QApplication::setWindowIcon(ProgramIcon());
  return RunGuiApplication(options);
}

int RunGuiApplication(const THeadlessOptions& options,
                      const std::function<void(TGuiParts& parts)>& shown) {
  return TGuiRun(options).Run(shown);
}

}  // namespace korvane
