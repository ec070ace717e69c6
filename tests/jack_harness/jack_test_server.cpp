#include "jack_test_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace korvane::test {

namespace {

using namespace std::chrono_literals;

constexpr auto kStartPatience = 15s;
constexpr auto kStopPatience = 5s;

std::atomic<int> gServers{0};

bool ServerAnswers() {
  jack_set_error_function([](const char*) {});
  jack_status_t status{};
  jack_client_t* client = jack_client_open("korvane-wait", JackNoStartServer, &status);
  if (client) jack_client_close(client);
  jack_set_error_function([](const char* message) { std::fprintf(stderr, "JACK: %s\n", message); });
  return client != nullptr;
}

// True once the child has ended (and is reaped).
bool Ended(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

TJackTestServer::TJackTestServer(int period, bool sync, int rate)
    : name_("korvane-test-" + std::to_string(getpid()) + "-" + std::to_string(gServers++)),
      logPath_("/tmp/" + name_ + ".log"),
      period_(period),
      rate_(rate) {
  setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
  setenv("JACK_NO_START_SERVER", "1", 1);

  // A generous client time-out: sanitizer builds on a busy machine are slow.
  std::vector<std::string> args{"jackd", "--no-realtime", "--name", name_, "--timeout", "5000"};
  if (sync) args.push_back("--sync");
  for (std::string arg : {"-d", "dummy", "-C", "0", "-P", "0"})
    args.push_back(arg);
  args.insert(args.end(), {"-r", std::to_string(rate), "-p", std::to_string(period)});
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const int spawned = posix_spawnp(&pid_, "jackd", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start jackd (is the jackd2 package installed?)");
  }

  const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
  while (!ServerAnswers()) {
    if (Ended(pid_)) {
      pid_ = -1;
      throw std::runtime_error("jackd ended at start:\n" + Log());
    }
    if (std::chrono::steady_clock::now() > deadline) {
      const std::string log = Log();
      Stop();
      throw std::runtime_error("jackd did not answer within 15 s:\n" + log);
    }
    std::this_thread::sleep_for(50ms);
  }
}

TJackTestServer::~TJackTestServer() {
  Stop();
  std::remove(logPath_.c_str());
}

void TJackTestServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopPatience;
  while (!Ended(pid_)) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  pid_ = -1;
}

std::string TJackTestServer::Log() const {
  std::ifstream in(logPath_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace korvane::test
