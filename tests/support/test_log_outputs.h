#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/log_output.h"
#include "base/main_thread.h"
#include "engine/line_buffer.h"
#include "engine/translate_params.h"
#include "midi/logger.h"
#include "support/patience.h"

namespace korvane::test {

// Keeps every line.
struct TRecordingLog : TLogOutput {
  void LogLine(std::string_view line) override { Lines.emplace_back(line); }
  std::vector<std::string> Lines;
};

// Keeps only the last line, in a fixed buffer: logging through it allocates nothing.
struct TLastLineLog : TLogOutput {
  void LogLine(std::string_view line) override {
    Last = {};
    Last.Append(line);
    ++Count;
  }
  TLineBuffer<600> Last;
  int Count = 0;
};

// Serves `loop`, the context's main thread, until every line queued so far has reached the
// log output (or a broken test has waited long enough).
inline void DeliverLog(const TGlobalTranslateParams& context, TMainThreadLoop& loop) {
  const TLogger* logger = context.Logger();
  if (logger == nullptr) return;
  ServeUntil(loop, [&] { return logger->Queued() == 0; });
}

// The main thread of a context that has no engine: the thread that makes it. Logging stops
// when it goes.
class TLogMainThread {
 public:
  explicit TLogMainThread(TGlobalTranslateParams& context) : context_(context) {
    context.MainThread = &loop_;
  }
  ~TLogMainThread() {
    context_.SetLogOutput(nullptr);
    context_.MainThread = nullptr;
  }
  TLogMainThread(const TLogMainThread&) = delete;
  TLogMainThread& operator=(const TLogMainThread&) = delete;

  // The lines logged so far reach the output.
  void Deliver() { DeliverLog(context_, loop_); }
  TMainThreadLoop& Loop() { return loop_; }

 private:
  TGlobalTranslateParams& context_;
  TMainThreadLoop loop_;
};

}  // namespace korvane::test
