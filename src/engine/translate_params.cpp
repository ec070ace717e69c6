#include "engine/translate_params.h"

#include <stdexcept>
#include <thread>

#include "engine/event_records.h"
#include "engine/line_buffer.h"
#include "midi/logger.h"

namespace korvane {

namespace {

// Whatever the logger would cut is not built.
using TLogLine = TLineBuffer<TLogDispatcher::kMaxLineLength + 1>;

}  // namespace

TGlobalTranslateParams::TGlobalTranslateParams() = default;
TGlobalTranslateParams::~TGlobalTranslateParams() = default;

void TGlobalTranslateParams::SetLogOutput(TLogOutput* output) {
  if (output == nullptr) {
    if (!ownedLogger_) return;
    logger_.store(nullptr);
    // A thread that found the logger is queueing a line, which takes a moment.
    while (loggingThreads_.load() != 0)
      std::this_thread::yield();
    ownedLogger_.reset();
    return;
  }
  if (ownedLogger_) {
    ownedLogger_->SetLogHandler(output);
    return;
  }
  if (MainThread == nullptr) throw std::logic_error("The log has no main thread to deliver to");
  ownedLogger_ = std::make_unique<TLogger>(*MainThread, output);
  logger_.store(ownedLogger_.get());
}

// The counter is raised before the logger is read: SetLogOutput clears the logger first and
// then waits for the counter, so it never frees a logger that is still in use.
void TGlobalTranslateParams::LogLine(std::string_view line) {
  loggingThreads_.fetch_add(1);
  if (TLogger* logger = logger_.load()) logger->LogLine(line);
  loggingThreads_.fetch_sub(1);
}

bool TGlobalTranslateParams::WillLog() {
  if (!IsLogging()) return false;
  loggingThreads_.fetch_add(1);
  const TLogger* logger = logger_.load();
  const bool room = logger != nullptr && logger->RoomForLine();
  loggingThreads_.fetch_sub(1);
  return room;
}

void TGlobalTranslateParams::Log(std::string_view text) {
  if (IsLogging()) LogLine(text);
}

void TGlobalTranslateParams::LogIn(const TTransEventRec& event, std::string_view text) {
  if (!IsLogging()) return;
  TLogLine line;
  line.Appendf("IN %d.%d: ", event.PresetIndex, event.EntryIndex).Append(text);
  LogLine(line.View());
}

void TGlobalTranslateParams::LogOut(const TTransExecRec& record, std::string_view text) {
  if (!IsLogging()) return;
  TLogLine line;
  line.Appendf("OUT %d.%d: ", record.PresetIndex, record.EntryIndex).Append(text);
  LogLine(line.View());
}

void TGlobalTranslateParams::SetProcessingEnabled(bool enabled) {
  if (processingEnabled_.exchange(enabled, std::memory_order_acq_rel) == enabled) return;
  if (OnEnabledChanged) OnEnabledChanged(*this);
}

}  // namespace korvane
