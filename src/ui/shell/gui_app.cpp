#include "ui/shell/gui_app.h"

#include <QApplication>
#include <QTimer>
#include <exception>
#include <iostream>
#include <memory>

#include "app/controller_session.h"
#include "app/headless_app.h"
#include "app/kv_high_level.h"
#include "app/loopback_replay.h"
#include "app/main_window_settings.h"
#include "app/message_severity.h"
#include "app/program_exit.h"
#include "app/program_identity.h"
#include "app/sample_presets.h"
#include "app/settings_store.h"
#include "app/start_messages.h"
#include "app/start_sequence.h"
#include "app/stop_request.h"
#include "base/section_store.h"
#include "engine/trans_engine.h"
#include "platform/desktop_folders.h"
#include "platform/loopback/loopback_midi_system.h"
#include "ui/main/main_window.h"
#include "ui/monitor/error_window.h"
#include "ui/monitor/event_monitor_host.h"
#include "ui/monitor/log_window_host.h"
#include "ui/shell/application_activation.h"
#include "ui/shell/display_probe.h"
#include "ui/shell/gui_replay.h"
#include "ui/shell/icon_resources.h"
#include "ui/shell/posted_message_filter.h"
#include "ui/shell/qt_main_thread.h"
#include "ui/shell/qt_message_boxes.h"
#include "ui/shell/qt_one_shot_timer.h"
#include "ui/shell/qt_placement_window.h"
#include "ui/shell/splash_window.h"
#include "ui/shell/tray_icon.h"
#include "ui/shell/tray_menu.h"

namespace korvane {
namespace {

// How soon a stop signal is noticed.
constexpr int kStopPollMs = 100;
// How soon what the loopback outputs received is printed.
constexpr int kPrintSentMs = 20;

class TGuiRun {
 public:
  TGuiRun(const THeadlessOptions& options, TMessageBoxes* boxes)
      : options_(options),
        qtBoxes_([this]() -> QWidget* { return window_.get(); }),
        boxes_(boxes != nullptr ? *boxes : qtBoxes_),
        session_(options, mainThread_, boxes_, CreateQtOneShotTimer) {
    session_.Controller().OnMessage = [this](const std::string& text, int severity) {
      if (severity == kError) errors_.AddError(text);
    };
  }

  int Run(const std::function<void(TGuiParts& parts)>& shown) {
    std::optional<std::vector<TReplayEvent>> events;
    if (!options_.ReplayFile.empty()) {
      events = ReadReplayFile(options_.ReplayFile, std::cerr);
      if (!events) return kExitUsage;
    }
    if (!session_.Begin()) return kExitOk;
    MakeWindows();
    ShowWindows();
    ServeTheLoop();
    // Queued behind the start message, so that it finds the ports open and the project loaded.
    if (events) {
      replay_.emplace(std::move(*events), options_.ReplayLingerMs, *session_.Loopback(),
                      session_.Controller(), [this] { window_->CloseWithoutAsking(); });
      mainThread_.Post([this] { replay_->Start(); });
    }
    // Alive until the loop ends: what `shown` starts may look at it later. Queued behind the
    // start message, so that it finds the controller started.
    TGuiParts parts{session_, *window_, window_->Log(), errors_, *sequence_, splash_.get()};
    if (shown) mainThread_.Post([&shown, &parts] { shown(parts); });
    QApplication::exec();
    return End();
  }

 private:
  // The main window with its keys and placement, the start steps, and what shows activity.
  void MakeWindows() {
    TKVHighLevel& controller = session_.Controller();
    window_ = std::make_unique<TTransForm>(controller, mainThread_, boxes_, errors_);
    if (!options_.SaveSettings) window_->KeepSettingsUnwritten();
    TTransForm& window = *window_;
    placement_.emplace(window, true);
    KeepWindowPlacement();
    session_.LoadSettings(true);
    sequence_.emplace(controller, window.Editing(), window.Files(), window.Recent(), boxes_,
                      window.Settings(),
                      TStartSequence::TWindow{nullptr, [&window] { window.ShowProject(); }});
    sequence_->OpenPorts = [this] { session_.OpenPorts(); };
    controller.OnUnassignedAliases = [this](const TMidiAliasList& aliases) {
      sequence_->UnassignedAliases(aliases);
    };
    messages_.emplace(
        mainThread_, TStartMessages::TSteps{[this] { StartMessage(); }, [this] { SecondStart(); }});
    activation_ = std::make_unique<QObject>();
    FollowApplicationActivation(controller.Engine()->Context().Keys, *activation_);
    tray_ = std::make_unique<TTrayAnimation>();
    trayMenu_ = std::make_unique<TTrayMenu>(*tray_, window);
    tray_->SetShown(window.Settings().ShowTrayIcon);
    monitor_.emplace(mainThread_, window.EventMonitor(), tray_.get());
    monitor_->SetEngine(controller.Engine());
    QObject::connect(&window, &TTransForm::eventMonitorChanged, &window,
                     [this](bool on) { UpdateMonitor(on); });
  }

  // The tray icon animates only where it shows.
  void UpdateMonitor(bool on) {
    monitor_->Update(on, tray_->Shown() && tray_->AnimationPossible());
  }

  // The splash window when the settings ask for it, then the main window.
  void ShowWindows() {
    const TWindowStart plan = PlanWindowStart(window_->Settings(), startHints_);
    if (plan.Splash) {
      splash_ = std::make_unique<TSplashWindow>();
      QObject::connect(splash_.get(), &TSplashWindow::dismissed, window_.get(),
                       [this] { messages_->SplashHidden(); });
      messages_->SetSplashTiming(true);
      splash_->ShowTimed(kSplashShowMs);
    }
    ShowMainWindow(plan);
    UpdateMonitor(window_->EventMonitorOn());
  }

  // What the loop serves besides the windows: device polls, stop signals, shutdown requests
  // from other programs, and what the loopback outputs received.
  void ServeTheLoop() {
    TTransForm& window = *window_;
    TKVHighLevel& controller = session_.Controller();
    QObject::connect(&devices_, &QTimer::timeout, [&controller] { controller.PollDevices(); });
    devices_.start(static_cast<int>(kDevicePollInterval.count()));
    QObject::connect(&stop_, &QTimer::timeout, &window, [&window] {
      if (ProgramStopRequested()) window.CloseWithoutAsking();
    });
    stop_.start(kStopPollMs);
    posted_ = TPostedMessageFilter::Install(window, [&window](const TPostedMessage& message) {
      if (IsShutdownRequest(message.Message, message.WParam)) window.ExternalShutdown();
    });
    // With the loopback back end, what the program sends has nowhere to go but the output.
    if (TLoopbackMidiSystem* loopback = session_.Loopback(); loopback != nullptr) {
      QObject::connect(&sent_, &QTimer::timeout,
                       [loopback] { PrintLoopbackSent(*loopback, std::cout); });
      sent_.start(kPrintSentMs);
    }
    // Closing the main window ends the program, whatever other window is open.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&window, &TTransForm::closed, qApp, &QCoreApplication::quit);
    // The settings are written after the window has gone.
    QObject::connect(&window, &TTransForm::closed, &window,
                     [this] { placement_->KeepVisible(window_->isVisible()); });
  }

  // Nothing shows what happens any more; then the controller ends.
  int End() {
    TTransForm& window = *window_;
    splash_.reset();
    session_.Controller().OnUnassignedAliases = nullptr;
    activation_.reset();
    window.Log().Close();
    monitor_->Update(false, false);
    monitor_->SetEngine(nullptr);
    tray_->SetShown(false);
    errors_.Close();
    // A close the user confirmed has written the settings back already.
    const bool saved = window.CloseConfirmed();
    // The window outlives the engine, which ending the session destroys.
    window.StopFollowingProject();
    session_.End(options_.SaveSettings && !saved);
    if (TLoopbackMidiSystem* loopback = session_.Loopback(); loopback != nullptr)
      PrintLoopbackSent(*loopback, std::cout);
    return kExitOk;
  }

  // The main window's placement goes with its keys (which the window reads and writes itself),
  // wherever the controller loads and saves them: the user's settings or a settings file.
  void KeepWindowPlacement() {
    TTransForm& window = *window_;
    TQtPlacementWindow& placement = *placement_;
    TKVHighLevel& controller = session_.Controller();
    controller.OnLoadSettings =
        [this, &window, &placement,
         keys = std::move(controller.OnLoadSettings)](const TSettingsStore& reader) {
          if (keys) keys(reader);
          startHints_ = ReadMainWindowPlacement(placement, reader, window.Settings());
        };
    controller.OnSaveSettings =
        [&window, &placement, keys = std::move(controller.OnSaveSettings)](TSettingsStore& writer) {
          if (keys) keys(writer);
          WriteMainWindowPlacement(placement, writer, window.Settings());
        };
  }

  // The start message is posted when the window is first shown, or at once when it does not
  // show normally. It stays hidden only when a tray icon can bring it back.
  void ShowMainWindow(const TWindowStart& plan) {
    TTransForm& window = *window_;
    if (plan.PostStartAtOnce()) messages_->PostStart();
    if (!plan.Visible && tray_->Shown()) return;
    if (plan.Minimized) {
      window.showMinimized();
    } else if (startHints_.StartState == TWindowState::Maximized) {
      window.showMaximized();
    } else {
      window.show();
    }
    messages_->PostStart();
  }

  // The log window reopens when it was open at the last exit, once the window shows.
  void StartMessage() {
    if (window_->isVisible() && window_->Settings().ShowLoggerForm) window_->Log().Open();
    sequence_->DeferredStart();
  }

  // Recent files stay with the user whatever settings file the run was given.
  void SecondStart() {
    std::unique_ptr<TSectionStore> recent;
    try {
      recent = OpenRegistryStore(ReadKeyPath(), false);
    } catch (const std::exception& error) {
      session_.Controller().Message(error.what(), kDetail);
      recent = std::make_unique<TMemorySectionStore>();
    }
    std::string documents;
    try {
      documents = UserDocumentsFolder();
    } catch (const std::exception& error) {
      session_.Controller().Message(error.what(), kDetail);
    }
    sequence_->SecondStart(*recent, documents, SamplePresetSources(ProgramFolder()));
  }

  const THeadlessOptions& options_;
  TQtMainThread mainThread_;
  TQtMessageBoxes qtBoxes_;
  TMessageBoxes& boxes_;
  TErrorWindow errors_;
  TStartupHints startHints_;
  // Made before and destroyed after the windows.
  TControllerSession session_;
  std::unique_ptr<TTransForm> window_;
  // The parts of a run, gone before the window, in the reverse order they were made in.
  std::optional<TQtPlacementWindow> placement_;
  std::optional<TStartSequence> sequence_;
  std::unique_ptr<TSplashWindow> splash_;
  std::optional<TStartMessages> messages_;
  // Gone before the engine is.
  std::unique_ptr<QObject> activation_;
  std::unique_ptr<TTrayAnimation> tray_;
  std::unique_ptr<TTrayMenu> trayMenu_;
  std::optional<TEventMonitorHost> monitor_;
  QTimer devices_;
  QTimer stop_;
  QTimer sent_;
  std::unique_ptr<TPostedMessageFilter> posted_;
  std::optional<TGuiReplay> replay_;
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
                      const std::function<void(TGuiParts& parts)>& shown, TMessageBoxes* boxes) {
  return TGuiRun(options, boxes).Run(shown);
}

}  // namespace korvane
