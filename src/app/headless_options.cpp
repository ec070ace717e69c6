#include "app/headless_options.h"

#include <charconv>

#include "engine/text_helpers.h"

namespace korvane {
namespace {

// "/verbose" and "--verbose" are the same switch; case is ignored as the desktop's programs do.
bool IsSwitch(const std::string& arg, std::string_view name) {
  if (StartsWith(arg, "--", false)) return SameText(std::string_view(arg).substr(2), name);
  if (StartsWith(arg, "/", false)) return SameText(std::string_view(arg).substr(1), name);
  return false;
}

// A path such as "/home/me/set.kvpj" is a project, while "/foo" is a switch.
bool IsUnknownSwitch(const std::string& arg) {
  if (StartsWith(arg, "-", false)) return arg.size() > 1;
  return StartsWith(arg, "/", false) && arg.find('/', 1) == std::string::npos &&
         !arg.ends_with(".kvpj");
}

}  // namespace

THeadlessOptions ParseHeadlessOptions(const std::vector<std::string>& args) {
  THeadlessOptions options;
  bool backendGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw EUsageError("Option " + arg + " needs a value");
      return args[++i];
    };
    if (IsSwitch(arg, "headless")) {
      options.Headless = true;
    } else if (IsSwitch(arg, "help") || arg == "-h") {
      options.Help = true;
    } else if (IsSwitch(arg, "version")) {
      options.Version = true;
    } else if (IsSwitch(arg, "verbose")) {
      options.Verbose = true;
    } else if (IsSwitch(arg, "midi-backend")) {
      const std::string& name = value();
      const auto choice = ParseMidiBackendChoice(name);
      if (!choice) throw EUsageError("Unknown MIDI back end \"" + name + "\"");
      options.Backend = *choice;
      backendGiven = true;
    } else if (IsSwitch(arg, "loopback-in")) {
      options.LoopbackIns.push_back(value());
    } else if (IsSwitch(arg, "loopback-out")) {
      options.LoopbackOuts.push_back(value());
    } else if (IsSwitch(arg, "replay")) {
      options.ReplayFile = value();
    } else if (IsSwitch(arg, "replay-linger")) {
      const std::string& text = value();
      const auto [end, error] =
          std::from_chars(text.data(), text.data() + text.size(), options.ReplayLingerMs);
      if (error != std::errc() || end != text.data() + text.size()) {
        throw EUsageError("Option " + arg + " needs a time in milliseconds, not \"" + text + "\"");
      }
    } else if (IsUnknownSwitch(arg)) {
      throw EUsageError("Unknown option " + arg);
    } else {
      if (!options.ProjectFile.empty()) throw EUsageError("More than one project file given");
      options.ProjectFile = arg;
    }
  }
  if (!options.ReplayFile.empty()) {
    if (backendGiven && options.Backend != TMidiBackendChoice::Loopback) {
      throw EUsageError("--replay needs the loopback MIDI back end");
    }
    options.Backend = TMidiBackendChoice::Loopback;
  }
  const bool loopback = options.Backend == TMidiBackendChoice::Loopback;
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
         "  --midi-backend alsa|jack|loopback|auto  MIDI system to use (default auto)\n"
         "  --loopback-in NAME      add a loopback input device (repeatable)\n"
         "  --loopback-out NAME     add a loopback output device (repeatable)\n"
         "  --replay EVENTS.txt     inject the events into loopback inputs, print what the\n"
         "                          loopback outputs receive, then exit\n"
         "  --replay-linger MS      wait after the last event (default 200)\n"
         "  --verbose, /verbose     log lines on stderr\n"
         "  --help                  show this text\n"
         "  --version               show the version\n";
}

}  // namespace korvane
