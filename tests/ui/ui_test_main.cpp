#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "ui/shell/icon_resources.h"

namespace {

// The offscreen platform says at every window that it cannot raise it or size it to its hints.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
  fprintf(stderr, "%s\n", qPrintable(message));
  if (type == QtFatalMsg) abort();
}

}  // namespace

// The widgets run on the offscreen platform unless the caller chose another one; test
// discovery runs this program too, so it must start without a display as well.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Windows keep their placements in the user's settings: never the real user's.
  const QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  ::testing::InitGoogleMock(&argc, argv);
  qInstallMessageHandler(QuietHandler);
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  korvane::InitUiResources();
  return RUN_ALL_TESTS();
}
