/*
 * Adds the current preset and entry names to loading errors.
 */
#include "engine/loading_error_handler.h"

#include <utility>

namespace korvane {

TLoadingTransListErrorHandler::TLoadingTransListErrorHandler(TErrorCallback onError)
    : onError_(std::move(onError)) {
  // Names are read when the callback runs, not when it is copied. Copies hold this pointer and
  // must not outlive the handler.
  if (onError_) callback_ = [this](const std::string& message) { onError_(Format(message)); };
}

std::string TLoadingTransListErrorHandler::Format(const std::string& message) const {
  return "Error while loading preset \"" + presetName_ + "\", Translator \"" + entryName_ +
         "\":\r\n    " + message;
}

}  // namespace korvane
