/*
 * Sorts the command line into the options of this run and a remainder handed on as
 * ControllerArguments. One pass reads the items; the checks that need the whole line come after
 * it, since the back end may be named before or after the options that depend on it. Default
 * device names are filled in last, so that the checks see only names that were really given. A
 * fault raises EUsageError at once, and the caller gets no partly filled options.
 */
#include "app/headless_options.h"

#include <optional>

#include "app/command_line_switch.h"
#include "base/text_helpers.h"

namespace korvane {

THeadlessOptions ParseHeadlessOptions(const std::vector<std::string>& args) {
  THeadlessOptions options;
  // Tells a back end named on the line from the preset Auto: a replay replaces the preset without
  // a word but refuses a named back end other than loopback.
  bool backendGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const std::optional<TSwitch> given = ReadSwitch(arg);
    auto is = [&](std::string_view name) { return given && IsSwitchName(given->Name, name); };
    // Takes the text after "=" when there is one, even an empty one, else uses up the next item
    // whatever it looks like: "--replay --verbose" makes "--verbose" the file name. Each call may
    // advance i, so an option must call it just once.
    auto value = [&]() -> std::string {
      if (given->Value) return std::string(*given->Value);
      if (i + 1 >= args.size()) throw EUsageError("Option " + arg + " needs a value");
      return args[++i];
    };
    if (is("headless")) {
      options.Headless = true;
    } else if (is("help") || arg == "-h") {
      options.Help = true;
    } else if (is("version")) {
      options.Version = true;
    } else if (is("midibackend")) {
      const std::string name = value();
      const auto choice = ParseMidiBackendChoice(name);
      if (!choice) throw EUsageError("Unknown MIDI back end \"" + name + "\"");
      options.Backend = *choice;
      backendGiven = true;
    } else if (is("loopbackin")) {
      options.LoopbackIns.push_back(value());
    } else if (is("loopbackout")) {
      options.LoopbackOuts.push_back(value());
    } else if (is("replay")) {
      options.ReplayFile = value();
    } else if (is("replaylinger")) {
      const std::string text = value();
      const std::optional<uint32_t> linger = ParseDecimal<uint32_t>(text);
      if (!linger) {
        // arg still refers to the switch although value() may have moved i on, so the message
        // names the option and not its value.
        throw EUsageError("Option " + arg + " needs a time in milliseconds, not \"" + text + "\"");
      }
      options.ReplayLingerMs = *linger;
    } else if (is("nosavesettings")) {
      options.SaveSettings = false;
    } else {
      // Order matters here: "--project a.kvpj" passes through as two items, which the controller
      // pairs again.
      options.ControllerArguments.push_back(arg);
    }
  }
  // Judged by the file name, so an empty one counts as no replay.
  if (!options.ReplayFile.empty()) {
    if (backendGiven && options.Backend != TMidiBackendChoice::Loopback) {
      throw EUsageError("--replay needs the loopback MIDI back end");
    }
    options.Backend = TMidiBackendChoice::Loopback;
  }
  const bool loopback = options.Backend == TMidiBackendChoice::Loopback;
  // Auto is refused here too, as it is not Loopback. A replay has already set the back end by now,
  // so names given along with it pass.
  if (!loopback && (!options.LoopbackIns.empty() || !options.LoopbackOuts.empty())) {
    throw EUsageError("--loopback-in and --loopback-out need the loopback MIDI back end");
  }
  if (loopback) {
    if (options.LoopbackIns.empty()) options.LoopbackIns.emplace_back("Loopback In");
    if (options.LoopbackOuts.empty()) options.LoopbackOuts.emplace_back("Loopback Out");
  }
  return options;
}

std::string HeadlessUsage() {
  return "Usage: korvane --headless [options] [project.kvpj]\n"
         "Options:\n"
         "  --midi-backend alsa|jack|loopback|auto  MIDI system to use (default: the\n"
         "                          setting Current/MidiBackend, else auto)\n"
         "  --loopback-in NAME      add a loopback input device (repeatable)\n"
         "  --loopback-out NAME     add a loopback output device (repeatable)\n"
         "  --replay EVENTS.txt     inject the events into loopback inputs, print what the\n"
         "                          loopback outputs receive, then exit\n"
         "  --replay-linger MS      wait after the last event (default 200)\n"
         "  --no-save-settings      leave the settings as they were at exit\n"
         "  --verbose, /verbose     log lines on stderr (--silent: off)\n"
         "  --debug, /debug         the engine's log on stderr (--no-debug: off)\n"
         "  --project FILE          the project to load (the last parameter may also name it)\n"
         "  --add-project FILE      the same, merged into a project already loaded\n"
         "  --settings FILE         read the settings from FILE and save them there\n"
         "  --midi-in NAME, --midi-out NAME  open that MIDI port\n"
         "  --qmidi N, --qmidi-at-least N    have exactly (at least) N virtual port pairs (0-5)\n"
         "  --autostart             start the program at login (--no-autostart: not)\n"
         "  --close                 do what the command line says, then exit\n"
         "  --help                  show this text\n"
         "  --version               show the version\n"
         "Every option can also be written /name, as in /verbose or /qmidiAtLeast 2.\n";
}

}  // namespace korvane
