#pragma once

#include <string>

namespace korvane {

class TMidiManager;

// One line naming the ports that should be open but whose device is not present yet (they
// open when it appears); empty when there are none. Main thread.
std::string AbsentPortsNotice(const TMidiManager& ports);

}  // namespace korvane
