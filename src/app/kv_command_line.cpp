#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line_switch.h"
#include "app/kv_high_level.h"
#include "app/program_arguments.h"
#include "app/program_identity.h"
#include "app/virtual_port_boxes.h"
#include "engine/text_helpers.h"
#include "midi/midi_manager.h"
#include "midi/virtual_midi_ports.h"
#include "midi/virtual_port_count.h"

namespace korvane {
namespace {

constexpr int kMaxVirtualPorts = 5;

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

void TKVHighLevel::ProcessCommandLine() {
  std::vector<std::string> list = ProgramArguments();
  if (list.empty()) return;
  ParseCommandLine(list);
  for (const std::string& item : list)
    Message("Unknown parameter: " + item, kError);
}

bool TKVHighLevel::ParseCommandLine(std::vector<std::string>& list) {
  bool autostart = false;
  bool silent = false;
  // Opened after the whole line, so that a virtual port it makes (--qmidi) is found by name
  // wherever the switches stand.
  std::vector<std::pair<std::string, bool>> namedPorts;
  size_t i = 0;
  while (i < list.size()) {
    const std::string item = list[i];
    std::optional<TSwitch> given = ReadSwitch(item);
    // A project file opened from the file manager comes as the last parameter.
    const bool bareProject = i + 1 == list.size() && EndsWithNoCase(item, ".kvpj");
    auto is = [&](std::string_view name) { return given && IsSwitchName(given->Name, name); };
    // Removes the switch and its argument; none, after reporting it, when the argument is
    // missing.
    auto argument = [&](std::string_view kind) -> std::optional<std::string> {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      if (given->Value && !given->Value->empty()) return std::string(*given->Value);
      if (!given->Value && i < list.size()) {
        std::string value = std::move(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return value;
      }
      const std::string shown = given->Value ? item.substr(0, item.find('=')) : item;
      Message("Parameter " + shown + " requires a " + std::string(kind) + " argument.", kError);
      return std::nullopt;
    };
    auto remove = [&] { list.erase(list.begin() + static_cast<std::ptrdiff_t>(i)); };

    if (is("silent")) {
      remove();
      if (verboseMode_) Message("Silent mode", kInformation);
      SetVerboseMode(false);
      silent = true;
    } else if (is("nosilent") || is("verbose")) {
      remove();
      const bool wasOn = verboseMode_;
      SetVerboseMode(true);
      if (!wasOn) Message("Verbose mode", kInformation);
    } else if (is("debug")) {
      remove();
      if (!debugMode_) Message("Debug mode", kInformation);
      SetDebugMode(true);
    } else if (is("nodebug")) {
      remove();
      if (debugMode_) Message("No Debug mode", kInformation);
      SetDebugMode(false);
    } else if (is("close")) {
      remove();
      if (debugMode_) Message("will close immediately", kInformation);
      SetCloseMode();
    } else if (is("start")) {
      // The autostart entry's switch: the desktop started the program at login.
      remove();
      startedByAutostart_ = true;
    } else if (is("settings")) {
      const std::optional<std::string> file = argument("filename");
      if (!file) break;
      settingsFile_ = *file;
      if (commandLine_ != nullptr) commandLine_->PendingSettingsFile = *file;
      if (state_ >= kSettingsLoaded) {
        try {
          LoadSettings(false, true);
        } catch (const std::exception& error) {
          Message("Loading settings from \"" + *file + "\": " + error.what(), kError);
        }
      }
    } else if (is("project") || is("addproject") || bareProject) {
      const bool merge = is("addproject");
      std::optional<std::string> file;
      if (bareProject) {
        file = item;
        remove();
      } else {
        file = argument("filename");
        if (!file) break;
      }
      projectFile_ = *file;
      if (commandLine_ != nullptr) commandLine_->PendingProjectFile = *file;
      if (state_ >= kProjectLoaded) {
        try {
          LoadProject(merge, false);
        } catch (const std::exception& error) {
          Message("Loading project from \"" + *file + "\": " + error.what(), kError);
        }
      }
    } else if (is("midiin") || is("midiout")) {
      const bool isInput = is("midiin");
      const std::optional<std::string> name = argument("MIDI device");
      if (!name) break;
      namedPorts.emplace_back(*name, isInput);
    } else if (is("qmidi") || is("qmidiAtLeast")) {
      const bool atLeast = is("qmidiAtLeast");
      const std::optional<std::string> number = argument("number");
      if (!number) break;
      VirtualPortCount(item, *number, atLeast, !silent);
    } else if (is("install")) {
      remove();
      Message("Ignoring /install parameter", kInformation);
      autostart = true;
    } else if (is("autostart")) {
      remove();
      InstallAutostart();
      Message("Installing autostart", kInformation);
      autostart = true;
    } else if (is("uninstall") || is("noautostart")) {
      remove();
      UninstallAutostart();
      autostart = true;
    } else {
      ++i;
    }
  }
  for (const auto& [name, isInput] : namedPorts)
    OpenPortByName(name, isInput);
  return autostart;
}

int TKVHighLevel::FindOrAddPort(const std::string& name, bool isInput) {
  TMidiManager& ports = Ports();
  const int index = ports.FindEntry(name, isInput);
  return index >= 0 ? index : ports.FindOrAddEntry(name, isInput, true, false);
}

void TKVHighLevel::OpenPortByName(const std::string& name, bool isInput) {
  const int index = FindOrAddPort(name, isInput);
  if (index >= 0) Ports().OpenPort(index, isInput, false);
}

void TKVHighLevel::VirtualPortCount(const std::string& name, const std::string& argument,
                                    bool atLeast, bool interactive) {
  const std::optional<int> count = ParseDecimal<int>(argument);
  if (!count) {
    const std::string shown = name.substr(0, name.find('='));
    Message("Parameter " + shown + " requires a number argument.", kError);
    return;
  }
  if (*count < 0 || *count > kMaxVirtualPorts) {
    Message("Requested number of virtual MIDI ports " + std::to_string(*count) + " out of range.",
            kError);
    return;
  }
  Message(std::string(atLeast ? "Making sure to have at least " : "Making sure to have exactly ") +
              std::to_string(*count) + " virtual MIDI ports.",
          kInformation);
  const int found = bus_ != nullptr ? CountVirtualPorts(*bus_, kVirtualPortOwner) : 0;
  if (atLeast ? found >= *count : found == *count) return;
  TMessageBoxVirtualPortMessages messages(*setup_.Boxes);
  if (bus_ == nullptr) {
    // No bus on this MIDI back end: as when the bus driver is missing.
    messages.Error(kBusDriverMissingText);
    return;
  }
  SetVirtualPortCount(*bus_, &Ports(), messages, kVirtualPortOwner, kVirtualPortOwner, *count,
                      interactive, true);
  // The new ports get their entries now, so that they can be named at once.
  Ports().Rescan(false, false);
}

}  // namespace korvane
