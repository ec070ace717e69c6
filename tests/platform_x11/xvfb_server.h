#pragma once

#include <sys/types.h>

#include <string>

namespace korvane::test {

// An Xvfb server of the test's own, on a display number the server picks for itself, with one
// 1024x768 screen. The constructor returns once the server accepts connections and raises
// std::runtime_error when Xvfb is missing, ends early or is not ready within the time-out; the
// destructor stops it (SIGTERM, then SIGKILL when it does not end in time).
class TXvfbServer {
 public:
  TXvfbServer();
  ~TXvfbServer();
  TXvfbServer(const TXvfbServer&) = delete;
  TXvfbServer& operator=(const TXvfbServer&) = delete;

  // ":N"
  const std::string& Name() const { return name_; }

 private:
  void Stop();

  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace korvane::test
