#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell.h"

namespace korvane {

// Keeps every request; files exist when listed in Files.
class TRecordingShell final : public TShell {
 public:
  struct TRequest {
    std::string File;
    std::string Parameters;
    // Asked to open it as a document, never to run it.
    bool Document = false;
    bool operator==(const TRequest&) const = default;
  };

  bool FileExists(std::string_view path) override { return Files.count(std::string(path)) > 0; }
  bool Open(std::string_view file, std::string_view parameters, std::string* error) override {
    return Record({std::string(file), std::string(parameters)}, error);
  }
  bool OpenDocument(std::string_view file, std::string* error) override {
    return Record({std::string(file), "", true}, error);
  }

  std::set<std::string> Files;
  std::vector<TRequest> Requests;
  bool Accept = true;

 private:
  bool Record(TRequest request, std::string* error) {
    Requests.push_back(std::move(request));
    if (!Accept && error != nullptr) *error = "refused";
    return Accept;
  }
};

}  // namespace korvane
