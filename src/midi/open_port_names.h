#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The display names of the open ports of one direction, for the feedback test. Names compare
// without case. Main thread only.
class TOpenPortNames {
 public:
  void Add(std::string_view name);
  void Remove(std::string_view name);
  bool Contains(std::string_view name) const;

 private:
  std::vector<std::string> names_;
};

// The process-wide list of the open inputs or outputs.
TOpenPortNames& OpenPortNames(bool outputs);

// Whether the name starts (without case) with the name of a known outside loopback driver.
bool IsLoopbackDeviceName(std::string_view displayName);

}  // namespace korvane
