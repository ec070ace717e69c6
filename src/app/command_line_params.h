#pragma once

#include <string>

namespace korvane {

// Files named on the command line that the next project or settings load is to use; each is
// cleared by the load that uses it.
class TCommandLineParams {
 public:
  virtual ~TCommandLineParams() = default;

  std::string PendingProjectFile;
  std::string PendingSettingsFile;
};

}  // namespace korvane
