// Renders the program's windows to PNG files for review and for the README: the program with
// windows on a project given on the command line (loopback MIDI), some MIDI played into it, the
// log window and the error window open. Pinned look: Fusion, DejaVu Sans, scale 1, no
// animations, no cursor blink. Usage: korvane_shots OUTPUT_FOLDER PROGRAM_OPTIONS...
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "actions/action_registration.h"
#include "app/controller_session.h"
#include "app/headless_options.h"
#include "app/kv_high_level.h"
#include "app/message_severity.h"
#include "app/program_arguments.h"
#include "platform/loopback/loopback_midi_system.h"
#include "ui/main/export_import_help.h"
#include "ui/main/main_window.h"
#include "ui/monitor/error_window.h"
#include "ui/monitor/log_window.h"
#include "ui/monitor/log_window_host.h"
#include "ui/shell/gui_app.h"
#include "ui/shell/icon_resources.h"
#include "ui/shell/splash_window.h"

namespace {

using namespace korvane;

// Long enough for the played MIDI to reach the log and the lamps.
constexpr int kSettleMs = 150;

bool Save(QWidget& window, const QDir& folder, const QString& name) {
  const QString file = folder.filePath(name + QStringLiteral(".png"));
  if (window.grab().save(file)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  return false;
}

// Every icon of the resources at the toolbar's size, with its name, on the window colour.
bool SaveIconSheet(const QDir& folder) {
  QStringList files;
  QDirIterator icons(QStringLiteral(":/icons"));
  while (icons.hasNext())
    files.append(icons.next());
  files.sort();
  constexpr int kCell = 150;
  constexpr int kRow = 44;
  constexpr int kColumns = 4;
  QImage sheet(kColumns * kCell, static_cast<int>((files.size() + kColumns - 1) / kColumns) * kRow,
               QImage::Format_ARGB32);
  sheet.fill(QApplication::palette().window().color());
  QPainter painter(&sheet);
  for (qsizetype i = 0; i < files.size(); ++i) {
    const int x = static_cast<int>(i % kColumns) * kCell + 6;
    const int y = static_cast<int>(i / kColumns) * kRow + 6;
    painter.drawPixmap(x, y, QIcon(files[i]).pixmap(32, 32));
    painter.drawText(QRect(x + 38, y, kCell - 44, 32), Qt::AlignVCenter,
                     QFileInfo(files[i]).baseName());
  }
  painter.end();
  return sheet.save(folder.filePath(QStringLiteral("icons.png")));
}

// A program change, a note and a knob into the first loopback input.
void Play(TControllerSession& session, const THeadlessOptions& options) {
  TLoopbackMidiSystem* loopback = session.Loopback();
  if (loopback == nullptr || options.LoopbackIns.empty()) return;
  const std::string& input = options.LoopbackIns.front();
  loopback->InjectShort(input, 0xC0u | (1u << 8));
  loopback->InjectShort(input, 0x90u | (60u << 8) | (100u << 16));
  loopback->InjectShort(input, 0x80u | (60u << 8));
  for (uint32_t value : {0x10u, 0x40u, 0x7Fu})
    loopback->InjectShort(input, 0xB0u | (21u << 8) | (value << 16));
}

// The help window before Export Settings, as it opens.
bool SaveHelp(QWidget& owner, const QDir& folder) {
  TExImHelp help(TSettingsTransfer::Export, false, &owner);
  help.show();
  return Save(help, folder, QStringLiteral("export_import_help"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: korvane_shots OUTPUT_FOLDER PROGRAM_OPTIONS...\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const THeadlessOptions options =
      ParseHeadlessOptions(std::vector<std::string>(argv + 2, argv + argc));
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qputenv("QT_SCALE_FACTOR", "1");
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  QApplication::setCursorFlashTime(0);
  QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
  QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
  QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
  InitUiResources();
  QApplication::setWindowIcon(ProgramIcon());
  SetProgramArguments(options.ControllerArguments);
  RegisterAllActions();

  bool saved = false;
  const int status = RunGuiApplication(options, [&](TGuiParts& parts) {
    parts.Log.DoNotShowWarning = true;
    parts.Log.Open();
    parts.Log.Form()->move(parts.Main.geometry().right() + 8, parts.Main.geometry().top());
    parts.Errors.AddError("ERROR:\r\nProject file does not exist: /home/user/Live set.kvpj");
    parts.Errors.AddError("Failed to open MIDI OUT device \"USB Synth\".");
    Play(parts.Session, options);
    QTimer::singleShot(kSettleMs, &parts.Main, [&] {
      saved = Save(parts.Main, folder, QStringLiteral("main_window")) &&
              Save(*parts.Log.Form(), folder, QStringLiteral("log_window")) &&
              Save(*parts.Errors.Form(), folder, QStringLiteral("error_window")) &&
              (parts.Splash == nullptr ||
               Save(*parts.Splash, folder, QStringLiteral("splash_window"))) &&
              SaveHelp(parts.Main, folder) && SaveIconSheet(folder);
      parts.Main.CloseWithoutAsking();
    });
  });
  return status == 0 && saved ? 0 : 1;
}
