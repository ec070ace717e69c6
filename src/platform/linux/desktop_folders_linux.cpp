#include "platform/desktop_folders.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string_view>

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

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0')
    throw std::runtime_error("No home folder: HOME is not set");
  std::string folder = home;
  while (folder.size() > 1 && folder.ends_with('/'))
    folder.pop_back();
  return folder;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs, with $HOME expanded; empty when the file
// or the line is missing.
std::string ListedDocumentsFolder() {
  std::string config;
  try {
    config = UserConfigFolder();
  } catch (const std::runtime_error&) {
    return {};
  }
  std::ifstream list(config + "/user-dirs.dirs");
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  for (std::string line; std::getline(list, line);) {
    if (!line.starts_with(kKey)) continue;
    std::string value = line.substr(kKey.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.starts_with("$HOME")) value = HomeFolder() + value.substr(5);
    return value;
  }
  return {};
}

}  // namespace

std::string UserDocumentsFolder() {
  if (std::string listed = ListedDocumentsFolder(); listed.starts_with('/')) return listed;
  return HomeFolder() + "/Documents";
}

std::string MachineAutostartFolder() {
  return "/etc/xdg/autostart";
}

std::string UserAutostartFolder() {
  return UserConfigFolder() + "/autostart";
}

}  // namespace korvane
