#include "platform/desktop_folders.h"

#include <cstdlib>
#include <stdexcept>

namespace korvane {

std::string UserConfigFolder() {
  // A relative XDG_CONFIG_HOME is invalid and is to be ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    std::string folder = home;
    if (!folder.ends_with('/')) folder += '/';
    return folder + ".config";
  }
  throw std::runtime_error("No folder for settings: neither XDG_CONFIG_HOME nor HOME names one");
}

std::string MachineAutostartFolder() {
  return "/etc/xdg/autostart";
}

std::string UserAutostartFolder() {
  return UserConfigFolder() + "/autostart";
}

}  // namespace korvane
