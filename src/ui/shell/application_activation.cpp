/*
 * Passes Qt's application state on to the keystroke switches, once at the call and then at each
 * change.
 */
#include "ui/shell/application_activation.h"

#include <QGuiApplication>

#include "engine/key_switches.h"

namespace korvane {

void FollowApplicationActivation(TKeySwitches& switches, QObject& context) {
  switches.SetApplicationActive(QGuiApplication::applicationState() == Qt::ApplicationActive);
  // The lambda refers to `switches`, so `context` must be destroyed before them.
  QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &context,
                   [&switches](Qt::ApplicationState state) {
                     switches.SetApplicationActive(state == Qt::ApplicationActive);
                   });
}

}  // namespace korvane
