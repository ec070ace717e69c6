#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace korvane::test {

// A private JACK server with the dummy back end (no sound card), started for one test or
// benchmark and stopped with this object. The process's JACK clients use it: the server name
// goes into JACK_DEFAULT_SERVER. Throws std::runtime_error, with the server's output, when the
// server does not answer within a time-out.
//
// In sync mode a cycle ends only when every client has run, however loaded the machine, so
// that no event is dropped on the way; tests need that. Without it a late client misses
// cycles, as with a sound card. With `realtime` the server and its clients' process threads run
// at real-time priority (where the system lets them), as desktop audio servers do.
//
// With KORVANE_TEST_PIPEWIRE set in the environment, and the process run through pw-jack, the
// server is a private PipeWire instead (no sync mode; the period, at least 256, becomes its
// quantum).
class TJackTestServer {
 public:
  explicit TJackTestServer(int period = 64, bool sync = true, int rate = 48000,
                           bool realtime = false);
  ~TJackTestServer();
  TJackTestServer(const TJackTestServer&) = delete;
  TJackTestServer& operator=(const TJackTestServer&) = delete;

  // Stops the server, as a session manager would, runs `whileStopped`, and starts the server
  // again under the same name. Its clients are shut down on the way.
  void Restart(const std::function<void()>& whileStopped = {});

  const std::string& Name() const { return name_; }
  int Period() const { return period_; }
  int Rate() const { return rate_; }

 private:
  void Start();
  void StartPipeWire();
  std::string RuntimeFolder() const;
  void WaitUntilAnswering();
  void Stop();
  std::string Log() const;

  std::string name_;
  std::string logPath_;
  int period_;
  int rate_;
  bool sync_;
  bool realtime_;
  bool pipeWire_;
  pid_t pid_ = -1;
};

}  // namespace korvane::test
