#include "app/program_main.h"

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "actions/action_registration.h"
#include "app/headless_app.h"
#include "app/program_arguments.h"
#include "app/stop_request.h"
#include "app/version.h"

namespace korvane {
namespace {

void OnStopSignal(int) {
  RequestProgramStop();
}

// A closed terminal or a service manager's reload (SIGHUP) stops in order too, so that the
// settings are saved; there is nothing a reload could reread that a restart would not.
void CatchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal, &action, nullptr);
}

}  // namespace

int ProgramMain(int argc, char** argv, const TWindowedRun& windowed) {
  THeadlessOptions options;
  try {
    options = ParseHeadlessOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EUsageError& error) {
    std::cerr << "korvane: " << error.what() << "\n" << HeadlessUsage();
    return kExitUsage;
  }
  if (options.Help) {
    std::cout << HeadlessUsage();
    return kExitOk;
  }
  if (options.Version) {
    std::cout << "Velk's Korvane Pro " << KORVANE_VERSION << " (build " << KORVANE_BUILD_NUMBER
              << ")\n";
    return kExitOk;
  }
  SetProgramArguments(options.ControllerArguments);
  CatchStopSignals();
  RegisterAllActions();
  if (!options.Headless) {
    if (!windowed) {
      std::cerr << "korvane: this build has no windows; running headless\n";
    } else if (const std::optional<int> status = windowed(options, argc, argv)) {
      return *status;
    } else {
      std::cerr << "korvane: no display; running headless\n";
    }
  }
  return RunHeadless(options, std::cout, std::cerr);
}

}  // namespace korvane
