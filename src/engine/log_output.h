#pragma once

#include <atomic>
#include <string_view>

namespace korvane {

// Where log lines go (the log window, a log file, stderr).
class TLogOutput {
 public:
  virtual ~TLogOutput() = default;
  // Called on the thread that logs; implementations serialise as they need.
  virtual void LogLine(std::string_view line) = 0;
};

// Passes lines from any thread to its output.
class TLogger {
 public:
  explicit TLogger(TLogOutput* output) : output_(output) {}
  void SetOutput(TLogOutput* output) { output_.store(output, std::memory_order_release); }
  void LogLine(std::string_view line) {
    if (TLogOutput* output = output_.load(std::memory_order_acquire)) output->LogLine(line);
  }

 private:
  std::atomic<TLogOutput*> output_;
};

}  // namespace korvane
