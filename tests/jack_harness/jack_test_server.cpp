#include "jack_test_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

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

std::string FindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Starts the server so that it stops with this process even when the process dies without
// running destructors (a crash, a sanitizer's exit, a test time-out). The server is killed
// then, not asked to stop: with its clients gone mid-cycle a sync server hangs on the way
// out. Call it on the thread that outlives the server: the signal follows that thread.
pid_t StartServer(const std::string& program, std::vector<std::string> args,
                  const std::string& logPath) {
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (log < 0 || input < 0) throw std::runtime_error("cannot open " + logPath);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    dup2(input, STDIN_FILENO);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(log);
  close(input);
  if (pid < 0) throw std::runtime_error("cannot start jackd");
  return pid;
}

// True once the child has ended (and is reaped).
bool Ended(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

TJackTestServer::TJackTestServer(int period, bool sync, int rate, bool realtime)
    : name_("korvane-test-" + std::to_string(getpid()) + "-" + std::to_string(gServers++)),
      logPath_("/tmp/" + name_ + ".log"),
      period_(period),
      rate_(rate),
      sync_(sync),
      realtime_(realtime),
      pipeWire_(std::getenv("KORVANE_TEST_PIPEWIRE") != nullptr) {
  // PipeWire's smallest dependable quantum without real-time scheduling.
  if (pipeWire_) period_ = std::max(period_, 256);
  setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  Start();
}

void TJackTestServer::Restart(const std::function<void()>& whileStopped) {
  Stop();
  if (whileStopped) whileStopped();
  Start();
}

void TJackTestServer::Start() {
  if (pipeWire_) {
    StartPipeWire();
    return;
  }
  const std::string program = FindInPath("jackd");
  if (program.empty()) throw std::runtime_error("no jackd in PATH (the jackd2 package)");
  // A generous client time-out: sanitizer builds on a busy machine are slow.
  std::vector<std::string> args{
      "jackd", realtime_ ? "--realtime" : "--no-realtime", "--name", name_, "--timeout", "5000"};
  if (sync_) args.push_back("--sync");
  args.insert(args.end(), {"-d", "dummy", "-C", "0", "-P", "0"});
  args.insert(args.end(), {"-r", std::to_string(rate_), "-p", std::to_string(period_)});
  pid_ = StartServer(program, std::move(args), logPath_);
  WaitUntilAnswering();
}

void TJackTestServer::WaitUntilAnswering() {
  const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
  while (!ServerAnswers()) {
    const bool ended = Ended(pid_);
    if (ended || std::chrono::steady_clock::now() > deadline) {
      if (ended) pid_ = -1;
      const std::string log = Log();
      Stop();
      std::remove(logPath_.c_str());
      throw std::runtime_error(
          (ended ? "the server ended at start:\n" : "the server did not answer within 15 s:\n") +
          log);
    }
    std::this_thread::sleep_for(50ms);
  }
}

// PipeWire in a runtime folder of its own, with its stock configuration's dummy driver;
// D-Bus and a session manager are not needed. Its libjack, which the process and its children
// load through pw-jack, ignores server names and reaches the PipeWire of XDG_RUNTIME_DIR.
void TJackTestServer::StartPipeWire() {
  const std::string program = FindInPath("pipewire");
  if (program.empty()) throw std::runtime_error("no pipewire in PATH (the pipewire-bin package)");
  mkdir(RuntimeFolder().c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", RuntimeFolder().c_str(), 1);
  pid_ = StartServer(program, {"pipewire"}, logPath_);
  WaitUntilAnswering();
  // The quantum the tests run at; without it PipeWire picks its own.
  const std::string metadata = FindInPath("pw-metadata");
  const std::string command =
      metadata + " -n settings 0 clock.force-quantum " + std::to_string(period_);
  if (metadata.empty() || std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("cannot set PipeWire's quantum with pw-metadata");
}

TJackTestServer::~TJackTestServer() {
  Stop();
  std::remove(logPath_.c_str());
  if (pipeWire_) std::filesystem::remove_all(RuntimeFolder());
}

std::string TJackTestServer::RuntimeFolder() const {
  return "/tmp/" + name_ + "-runtime";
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
