#pragma once

#include <sys/types.h>

#include <mutex>
#include <thread>
#include <vector>

namespace korvane {

// Collects the exit status of started children so that none stays a zombie, without anyone
// waiting for them and without a SIGCHLD handler: one thread sleeps in poll() on a pidfd per
// child (or, on kernels without pidfds, looks once a second) and reaps each child as it ends.
// Only the children handed over are reaped, so other parts of the program keep theirs.
class TChildReaper {
 public:
  TChildReaper() = default;
  // Stops the thread; children still running are left to the system.
  ~TChildReaper();
  TChildReaper(const TChildReaper&) = delete;
  TChildReaper& operator=(const TChildReaper&) = delete;

  void Adopt(pid_t pid);

 private:
  struct TChild {
    pid_t Pid;
    int PidFd;  // -1 without pidfd support
  };

  void Run();
  void Wake();

  std::mutex lock_;
  std::vector<TChild> children_;
  std::thread thread_;
  int wakeFd_ = -1;
  bool stopping_ = false;
};

}  // namespace korvane
