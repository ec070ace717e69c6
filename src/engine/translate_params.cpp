#include "engine/translate_params.h"

#include "engine/event_records.h"
#include "engine/line_buffer.h"

namespace korvane {

namespace {

constexpr size_t kLogLineSize = 512;

}  // namespace

TGlobalTranslateParams::TGlobalTranslateParams() = default;
TGlobalTranslateParams::~TGlobalTranslateParams() = default;

void TGlobalTranslateParams::SetLogOutput(TLogOutput* output) {
  if (output == nullptr) {
    logging_.store(false, std::memory_order_release);
    // The logger object stays: a thread that saw logging on may still be writing a line.
    if (logger_) logger_->SetOutput(nullptr);
    return;
  }
  if (!logger_) logger_ = std::make_unique<TLogger>(output);
  logger_->SetOutput(output);
  logging_.store(true, std::memory_order_release);
}

void TGlobalTranslateParams::Log(std::string_view text) {
  if (IsLogging()) logger_->LogLine(text);
}

void TGlobalTranslateParams::LogIn(const TTransEventRec& event, std::string_view text) {
  if (!IsLogging()) return;
  TLineBuffer<kLogLineSize> line;
  line.Appendf("IN %d.%d: ", event.PresetIndex, event.EntryIndex).Append(text);
  logger_->LogLine(line.View());
}

void TGlobalTranslateParams::LogOut(const TTransExecRec& record, std::string_view text) {
  if (!IsLogging()) return;
  TLineBuffer<kLogLineSize> line;
  line.Appendf("OUT %d.%d: ", record.PresetIndex, record.EntryIndex).Append(text);
  logger_->LogLine(line.View());
}

void TGlobalTranslateParams::SetProcessingEnabled(bool enabled) {
  if (processingEnabled_.exchange(enabled, std::memory_order_acq_rel) == enabled) return;
  if (OnEnabledChanged) OnEnabledChanged(*this);
}

}  // namespace korvane
