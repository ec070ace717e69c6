#pragma once

class QObject;

namespace korvane {

class TKeySwitches;

// The keystroke switches hear whether one of the program's windows is the active application,
// now and whenever Qt's application state changes, for as long as `context` lives. Main thread.
void FollowApplicationActivation(TKeySwitches& switches, QObject& context);

}  // namespace korvane
