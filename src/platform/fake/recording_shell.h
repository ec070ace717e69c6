#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace korvane {

// Keeps every request; files exist when listed in Files.
class TRecordingShell final : public TShell {
 public:
  struct TRequest {
    std::string File;
    std::string Parameters;
    bool operator==(const TRequest&) const = default;
  };

  bool FileExists(std::string_view path) override { return Files.count(std::string(path)) > 0; }
  bool Open(std::string_view file, std::string_view parameters, std::string* error) override {
    Requests.push_back({std::string(file), std::string(parameters)});
    if (!Accept && error != nullptr) *error = "refused";
    return Accept;
  }

  std::set<std::string> Files;
  std::vector<TRequest> Requests;
  bool Accept = true;
};

}  // namespace korvane
