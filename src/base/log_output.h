#pragma once

#include <string_view>

namespace korvane {

// Where log lines go (the log window, a log file, stderr). The log dispatcher calls it on the
// main thread, one line at a time; a line it throws on is lost, the next ones still come.
class TLogOutput {
 public:
  virtual ~TLogOutput() = default;
  virtual void LogLine(std::string_view line) = 0;
};

}  // namespace korvane
