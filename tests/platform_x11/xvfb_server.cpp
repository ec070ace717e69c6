/*
 * Runs an Xvfb process for the lifetime of one object. The constructor hands the server the write
 * end of a pipe, on which "-displayfd" makes it write the display number it chose and a newline
 * once it is ready. That one line both signals readiness and supplies the name. Stop ends and
 * reaps the process, for the destructor as well as for a start that fails midway.
 */
#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace korvane::test {

namespace {

constexpr int kReadyTimeoutMs = 20000;
constexpr int kStopTimeoutMs = 10000;

// Milliseconds left until `deadline`, at least 0.
int MsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until the process has ended, at most `timeoutMs`; reaps it when it has.
bool Ended(pid_t pid, int timeoutMs) {
  // A pidfd turns readable when the process ends, which lets poll wait with a time limit that
  // waitpid lacks. If none can be opened, the state is checked at once.
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidFd >= 0) {
    pollfd exited{pidFd, POLLIN, 0};
    poll(&exited, 1, timeoutMs);
    close(pidFd);
  }
  return waitpid(pid, nullptr, WNOHANG) == pid;
}

}  // namespace

TXvfbServer::TXvfbServer() {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("Xvfb: cannot create a pipe");
  // Only the write end reaches the server, as descriptor 3.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"Xvfb",        "-displayfd", "3",   "-screen", "0",
                                   "1024x768x24", "-nolisten",  "tcp", "-noreset"};
  std::vector<char*> argv;
  // The pointers lead into the strings of `args`, which must stay unchanged until the spawn is
  // done.
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this copy open, the read below would never see end of file if the server died early.
  close(ready[1]);
  if (spawned != 0) {
    close(ready[0]);
    pid_ = -1;
    throw std::runtime_error("Xvfb cannot be started (is the package xvfb installed?)");
  }

  std::string number;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyTimeoutMs);
  bool ended = false;
  // Reads byte by byte up to the newline: "9", "9", "\n" gives the name ":99".
  while (number.empty() || number.back() != '\n') {
    pollfd readable{ready[0], POLLIN, 0};
    if (poll(&readable, 1, MsLeft(deadline)) <= 0) break;
    char c = 0;
    if (read(ready[0], &c, 1) != 1) {
      ended = true;
      break;
    }
    number.push_back(c);
  }
  close(ready[0]);
  if (number.empty() || number.back() != '\n') {
    // A constructor that throws gets no destructor call, so the process must be stopped here.
    Stop();
    throw std::runtime_error(ended ? "Xvfb ended before it was ready"
                                   : "Xvfb was not ready within 20 seconds");
  }
  number.pop_back();
  name_ = ":" + number;
}

TXvfbServer::~TXvfbServer() {
  Stop();
}

void TXvfbServer::Stop() {
  // Allows repeated calls, and keeps kill from getting 0 or -1, which address whole groups of
  // processes.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (!Ended(pid_, kStopTimeoutMs)) {
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this wait needs no limit.
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

}  // namespace korvane::test
