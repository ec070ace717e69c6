/*
 * Reads the link /proc/self/exe for the running program's path and gives an empty string when that
 * fails or fills the buffer, where the path may be cut.
 */
#include <unistd.h>

#include <climits>

#include "platform/program_path.h"

namespace korvane {

std::string RunningProgramPath() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<size_t>(length) == sizeof path) return {};
  return std::string(path, static_cast<size_t>(length));
}

}  // namespace korvane
