#include "ui/shell/icon_resources.h"

#include <QtGlobal>

// The resources of a static library are linked only when something names them.
static void InitKorvaneResources() {
  Q_INIT_RESOURCE(korvane);
}

namespace korvane {

void InitUiResources() {
  InitKorvaneResources();
}

QIcon ProgramIcon() {
  return QIcon(QStringLiteral(":/icons/korvane.svg"));
}

}  // namespace korvane
