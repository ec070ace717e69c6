/*
 * Carries out the controller's command-line switches. ParseCommandLine walks the list, looks each
 * item up in the table inside FindSwitch, runs the entry's function and erases what it understood;
 * ProcessCommandLine then reports the rest as unknown. Switches act in the order given, with state
 * they share, such as silence, passed along in TUse, while named ports wait for the end of the
 * line. Settings and project files are noted early in the start and loaded at once later on.
 */
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line_switch.h"
#include "app/kv_high_level.h"
#include "app/port_binder.h"
#include "app/program_arguments.h"
#include "app/program_identity.h"
#include "app/virtual_port_boxes.h"
#include "base/text_helpers.h"
#include "midi/midi_manager.h"
#include "midi/virtual_midi_ports.h"
#include "midi/virtual_port_count.h"

namespace korvane {
namespace {

// HeadlessUsage states this limit as well ("0-5"), so the two must change together.
constexpr int kMaxVirtualPorts = 5;

// The size test has to come first: for a shorter text the unsigned difference would wrap around
// and substr would throw.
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

// One command-line switch: its names, the kind of argument it takes (none when empty) and what
// it does.
struct TKVHighLevel::TCommandLineSwitch {
  // What a switch's function may read and change. The references lead to locals of
  // ParseCommandLine, so a TUse must not outlive the item it was made for.
  struct TUse {
    std::string_view Item;  // as given, for messages
    std::string Argument;
    bool& Silent;     // "/silent" came before: no questions
    bool& Autostart;  // an autostart switch was among them
    // Ports named to be opened (name, input), opened after the whole line so that a virtual
    // port it makes (--qmidi) is found by name wherever the switches stand.
    std::vector<std::pair<std::string, bool>>& NamedPorts;
  };
  // A switch with one name leaves the second slot empty, and FindSwitch skips it.
  std::array<std::string_view, 2> Names;
  std::string_view ArgumentKind;
  // A plain function pointer, so the lambdas in the table can capture nothing and get all they
  // need through the two parameters.
  void (*Run)(TKVHighLevel& controller, TUse& use);
};

// Returns null for an unknown name. The table is static, so a returned pointer stays valid after
// the call.
const TKVHighLevel::TCommandLineSwitch* TKVHighLevel::FindSwitch(std::string_view name) {
  using TUse = TCommandLineSwitch::TUse;
  static const TCommandLineSwitch kSwitches[] = {
      {{"silent"},
       {},
       [](TKVHighLevel& c, TUse& use) {
         // Said before the mode goes off, since a listener such as the headless run's Print drops
         // information messages once neither verbose nor debug mode is on.
         if (c.verboseMode_) c.Message("Silent mode", kInformation);
         c.SetVerboseMode(false);
         use.Silent = true;
       }},
      {{"nosilent", "verbose"},
       {},
       [](TKVHighLevel& c, TUse&) {
         // Remembered because the message has to follow the switching on in order to be shown.
         const bool wasOn = c.verboseMode_;
         c.SetVerboseMode(true);
         if (!wasOn) c.Message("Verbose mode", kInformation);
       }},
      {{"debug"},
       {},
       [](TKVHighLevel& c, TUse&) {
         if (!c.debugMode_) c.Message("Debug mode", kInformation);
         c.SetDebugMode(true);
       }},
      {{"nodebug"},
       {},
       [](TKVHighLevel& c, TUse&) {
         if (c.debugMode_) c.Message("No Debug mode", kInformation);
         c.SetDebugMode(false);
       }},
      {{"close"},
       {},
       [](TKVHighLevel& c, TUse&) {
         if (c.debugMode_) c.Message("will close immediately", kInformation);
         SetCloseMode();
       }},
      // The autostart entry's switch: the desktop started the program at login.
      {{"start"}, {}, [](TKVHighLevel& c, TUse&) { c.startedByAutostart_ = true; }},
      {{"settings"},
       "filename",
       [](TKVHighLevel& c, TUse& use) { c.UseSettingsFile(use.Argument); }},
      {{"project"},
       "filename",
       [](TKVHighLevel& c, TUse& use) { c.UseProjectFile(use.Argument, false); }},
      {{"addproject"},
       "filename",
       [](TKVHighLevel& c, TUse& use) { c.UseProjectFile(use.Argument, true); }},
      {{"midiin"},
       "MIDI device",
       [](TKVHighLevel&, TUse& use) { use.NamedPorts.emplace_back(use.Argument, true); }},
      {{"midiout"},
       "MIDI device",
       [](TKVHighLevel&, TUse& use) { use.NamedPorts.emplace_back(use.Argument, false); }},
      {{"qmidi"},
       "number",
       [](TKVHighLevel& c, TUse& use) {
         // Silent reflects only the items before this one: "/silent /qmidi 2" asks nothing, while
         // "/qmidi 2 /silent" may still ask.
         c.VirtualPortCount(std::string(use.Item), use.Argument, false, !use.Silent);
       }},
      {{"qmidiAtLeast"},
       "number",
       [](TKVHighLevel& c, TUse& use) {
         c.VirtualPortCount(std::string(use.Item), use.Argument, true, !use.Silent);
       }},
      {{"install"},
       {},
       [](TKVHighLevel& c, TUse& use) {
         c.Message("Ignoring /install parameter", kInformation);
         use.Autostart = true;
       }},
      {{"autostart"},
       {},
       [](TKVHighLevel& c, TUse& use) {
         c.InstallAutostart();
         c.Message("Installing autostart", kInformation);
         use.Autostart = true;
       }},
      {{"uninstall", "noautostart"},
       {},
       [](TKVHighLevel& c, TUse& use) {
         c.UninstallAutostart();
         use.Autostart = true;
       }},
  };
  for (const TCommandLineSwitch& known : kSwitches) {
    for (std::string_view synonym : known.Names) {
      if (!synonym.empty() && IsSwitchName(name, synonym)) return &known;
    }
  }
  return nullptr;
}

// Erases the switches it takes, with their arguments, from the list and keeps the others in order.
// Returns whether a switch that sets Autostart was run, be it for installing or uninstalling.
bool TKVHighLevel::ParseCommandLine(std::vector<std::string>& list) {
  bool autostart = false;
  bool silent = false;
  std::vector<std::pair<std::string, bool>> namedPorts;
  size_t i = 0;
  while (i < list.size()) {
    // A copy, since the erasing below shifts the list while use.Item still refers to this text.
    const std::string item = list[i];
    const std::optional<TSwitch> given = ReadSwitch(item);
    const TCommandLineSwitch* known = given ? FindSwitch(given->Name) : nullptr;
    TCommandLineSwitch::TUse use{item, {}, silent, autostart, namedPorts};
    if (known == nullptr) {
      // A project file opened from the file manager comes as the last parameter.
      if (i + 1 == list.size() && EndsWithNoCase(item, ".kvpj")) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        UseProjectFile(item, false);
      } else {
        // Stays in the list for the caller to report. A project file that is not last ends up here
        // too: "a.kvpj /debug" leaves it unknown, "/debug a.kvpj" uses it.
        ++i;
      }
      continue;
    }
    // Erasing moves the next item into slot i, so i is not advanced. With "/qmidi", "2", "a.kvpj"
    // the switch goes first, then "2" stands in slot 0 and is taken as the argument, then "a.kvpj"
    // stands there as the last item.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    if (!known->ArgumentKind.empty()) {
      // "--qmidi=2" brings its argument along and "--qmidi 2" takes the next item. An empty value
      // after "=" is an error and does not fall back to the next item.
      if (given->Value && !given->Value->empty()) {
        use.Argument = std::string(*given->Value);
      } else if (!given->Value && i < list.size()) {
        use.Argument = std::move(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        const std::string shown = given->Value ? item.substr(0, item.find('=')) : item;
        Message(
            "Parameter " + shown + " requires a " + std::string(known->ArgumentKind) + " argument.",
            kError);
        // Ends the walk: the items behind are not run and stay in the list, but ports named so far
        // are still opened below.
        break;
      }
    }
    known->Run(*this, use);
  }
  for (const auto& [name, isInput] : namedPorts)
    binder_->OpenPortByName(name, isInput);
  return autostart;
}

void TKVHighLevel::UseSettingsFile(const std::string& file) {
  settings_.SetFile(file);
  if (commandLine_ != nullptr) commandLine_->PendingSettingsFile = file;
  // Before the settings have been loaded the file is only noted. The states are compared by their
  // order, which the enumeration must keep.
  if (state_ < kSettingsLoaded) return;
  try {
    LoadSettings(false, true);
  } catch (const std::exception& error) {
    Message("Loading settings from \"" + file + "\": " + error.what(), kError);
  }
}

void TKVHighLevel::UseProjectFile(const std::string& file, bool merge) {
  projectFile_ = file;
  if (commandLine_ != nullptr) commandLine_->PendingProjectFile = file;
  // Until a project has been loaded only the name is kept, so merge has no effect yet and a later
  // switch naming another file replaces this one.
  if (state_ < kProjectLoaded) return;
  try {
    LoadProject(merge, false);
  } catch (const std::exception& error) {
    Message("Loading project from \"" + file + "\": " + error.what(), kError);
  }
}

void TKVHighLevel::VirtualPortCount(const std::string& name, const std::string& argument,
                                    bool atLeast, bool interactive) {
  const std::optional<int> count = ParseDecimal<int>(argument);
  if (!count) {
    // The name is the item as typed, so "--qmidi=x" is shown as "--qmidi"; without "=" find
    // returns npos and substr keeps the whole.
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
  // Without a bus 0 ports are found, so a request for 0 is met and returns below without an error
  // box; a higher one goes on to report the missing driver.
  const int found = bus_ != nullptr ? CountVirtualPorts(*bus_, kVirtualPortOwner) : 0;
  // With 3 ports found, "at least 2" is met, while "exactly 2" goes on to change the number.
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
