#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/linux/child_reaper.h"
#include "platform/shell.h"

namespace korvane {

// An executable file, or a command found in PATH, is started directly with posix_spawn, its
// parameter text split into arguments by SplitShellWords: no shell runs, so no text can start
// another command. Documents, folders and URLs go to the opener (xdg-open), which hands them
// to the desktop's application for them; the parameters are not passed on there. Children get
// /dev/null as input, no other open files of this program, default signal handling and a
// session of their own; they are reaped, never waited for.
class TLinuxShell final : public TShell {
 public:
  explicit TLinuxShell(std::string opener = "xdg-open") : opener_(std::move(opener)) {}

  bool FileExists(std::string_view path) override;
  bool Open(std::string_view file, std::string_view parameters, std::string* error) override;
  bool OpenDocument(std::string_view file, std::string* error) override;

 private:
  bool Spawn(const std::string& program, std::vector<std::string> arguments, bool searchPath,
             std::string* error);

  std::string opener_;
  // Its thread ends with the shell; children still running then are left to the system.
  TChildReaper reaper_;
};

}  // namespace korvane
