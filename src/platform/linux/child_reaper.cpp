#include "platform/linux/child_reaper.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace korvane {

namespace {

constexpr int kPollWithoutPidFdMs = 1000;

// True when the child is gone: reaped now, or reaped by someone else (SIGCHLD ignored).
bool Reap(pid_t pid) {
  for (;;) {
    const pid_t result = waitpid(pid, nullptr, WNOHANG);
    if (result == pid) return true;
    if (result == 0) return false;
    if (errno != EINTR) return true;
  }
}

}  // namespace

TChildReaper::~TChildReaper() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  if (thread_.joinable()) {
    Wake();
    thread_.join();
  }
  for (const TChild& child : children_) {
    if (child.PidFd >= 0) close(child.PidFd);
  }
  if (wakeFd_ >= 0) close(wakeFd_);
}

void TChildReaper::Adopt(pid_t pid) {
  std::lock_guard guard(lock_);
  if (wakeFd_ < 0) wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  children_.push_back({pid, static_cast<int>(syscall(SYS_pidfd_open, pid, 0))});
  if (!thread_.joinable() && wakeFd_ >= 0) {
    thread_ = std::thread(&TChildReaper::Run, this);
  } else {
    Wake();
  }
}

void TChildReaper::Wake() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(wakeFd_, &one, sizeof one);
}

void TChildReaper::Run() {
  std::vector<pollfd> fds;
  for (;;) {
    bool withoutPidFd = false;
    {
      std::lock_guard guard(lock_);
      if (stopping_) return;
      std::erase_if(children_, [](const TChild& child) {
        if (!Reap(child.Pid)) return false;
        if (child.PidFd >= 0) close(child.PidFd);
        return true;
      });
      fds.assign(1, {wakeFd_, POLLIN, 0});
      for (const TChild& child : children_) {
        if (child.PidFd >= 0) {
          fds.push_back({child.PidFd, POLLIN, 0});
        } else {
          withoutPidFd = true;
        }
      }
    }
    poll(fds.data(), fds.size(), withoutPidFd ? kPollWithoutPidFdMs : -1);
    if (fds[0].revents & POLLIN) {
      uint64_t count = 0;
      [[maybe_unused]] ssize_t got = read(wakeFd_, &count, sizeof count);
    }
  }
}

}  // namespace korvane
