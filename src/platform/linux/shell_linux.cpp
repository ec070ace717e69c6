/*
 * Runs programs and hands documents to the opener. Open sorts its target into a URL, a bare
 * command name, an executable file or some other existing path; the first and the last go to the
 * opener, the others run directly with their parameters split into words. Both ways end in Spawn,
 * which builds the argument vector, applies a TSpawnSetup and gives the new process to the reaper.
 * Failures come back as false, with a text for callers that passed an error string.
 */
#include "platform/linux/shell_linux.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/linux/child_reaper.h"
#include "platform/linux/shell_words.h"

extern char** environ;

namespace korvane {

namespace {

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

std::string ErrnoText(int code) {
  return std::generic_category().message(code);
}

// A folder that may be searched also passes the X_OK test, so the regular-file check is what keeps
// folders out.
bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The executable that a command name stands for, as a shell finds it; empty when none.
std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    // An empty entry means the current folder: with PATH "/bin:" the loop tries /bin/name, then
    // ./name, and then stops.
    if (folder.empty()) folder = ".";
    std::string candidate = folder + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

// Children start clean: no inherited blocked or ignored signals, no open files of ours.
class TSpawnSetup {
 public:
  TSpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Closes descriptors from 3 up in the child; standard output and error stay shared with this
    // program.
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
    sigset_t all;
    sigfillset(&all);
    // The handling of these two signals cannot be changed, so they are left out of the set.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    // The mask and the default signals set above take effect only through their flags here.
    posix_spawnattr_setflags(&attributes_,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  }
  ~TSpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;

  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

std::unique_ptr<TShell> CreateSystemShell() {
  return std::make_unique<TLinuxShell>();
}

bool TLinuxShell::FileExists(std::string_view path) {
  struct stat info {};
  return stat(std::string(path).c_str(), &info) == 0;
}

bool TLinuxShell::Open(std::string_view file, std::string_view parameters, std::string* error) {
  const std::string target(file);
  if (target.empty()) {
    SetError(error, "no file given");
    return false;
  }
  // URLs, documents and folders go to the opener; parameters are for programs only.
  if (IsUrl(target)) return Spawn(opener_, {opener_, target}, true, error);
  std::string program;
  // A name without a slash is looked up in PATH alone, so a file in the current folder is found
  // only when PATH names that folder.
  if (target.find('/') == std::string::npos) {
    program = FindInPath(target);
    if (program.empty()) {
      SetError(error, "command not found: " + target);
      return false;
    }
  } else {
    struct stat info {};
    if (stat(target.c_str(), &info) != 0) {
      SetError(error, ErrnoText(errno));
      return false;
    }
    // The path exists but cannot be run, such as a folder or a text file.
    if (!IsExecutableFile(target)) return Spawn(opener_, {opener_, target}, true, error);
    program = target;
  }

  std::optional<std::vector<std::string>> words = SplitShellWords(parameters);
  if (!words) {
    SetError(error, "a quote in the parameters is not closed");
    return false;
  }
  // The program sees the name as it was given: for "ls", argv[0] is "ls" while the file started is
  // the path found in PATH.
  std::vector<std::string> arguments{target};
  arguments.insert(arguments.end(), words->begin(), words->end());
  return Spawn(program, std::move(arguments), false, error);
}

bool TLinuxShell::OpenDocument(std::string_view file, std::string* error) {
  if (file.empty()) {
    SetError(error, "no file given");
    return false;
  }
  return Spawn(opener_, {opener_, std::string(file)}, true, error);
}

bool TLinuxShell::Spawn(const std::string& program, std::vector<std::string> arguments,
                        bool searchPath, std::string* error) {
  std::vector<char*> argv;
  // argv points into the strings of arguments, which must stay unchanged until the spawn call
  // returns.
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  const TSpawnSetup setup;
  pid_t pid = 0;
  const int result = searchPath ? posix_spawnp(&pid, program.c_str(), setup.Actions(),
                                               setup.Attributes(), argv.data(), environ)
                                : posix_spawn(&pid, program.c_str(), setup.Actions(),
                                              setup.Attributes(), argv.data(), environ);
  // The spawn functions return the error number itself and need not set errno.
  if (result != 0) {
    SetError(error, program + ": " + ErrnoText(result));
    return false;
  }
  reaper_.Adopt(pid);
  return true;
}

}  // namespace korvane
