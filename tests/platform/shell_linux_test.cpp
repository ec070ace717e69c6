/*
 * Starts real programs through the Linux shell and checks what reached them. Small scripts in a
 * temporary folder write their arguments into a FIFO beside them, and ReadArguments waits on that
 * FIFO, so one read both proves the start and returns the words. The fixture mostly goes through
 * the execute file action, which resolves names and placeholders first; the tests outside it call
 * TLinuxShell directly. A FIFO has to exist before its program starts and is drained before the
 * next start uses it.
 */
#include "platform/linux/shell_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "actions/execute_file_action.h"
#include "engine/event_records.h"
#include "engine/preset_handler.h"
#include "engine/translate_params.h"
#include "support/temp_dir.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Generous, so that a loaded machine never fails a test; only a broken start waits this long.
constexpr auto kPatience = 20s;

// Writes its arguments, each ended by a zero byte, into the FIFO "out" beside it.
constexpr const char* kArgvScript =
    "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$(dirname \"$0\")/out\"\n";

void WriteFile(const fs::path& path, const std::string& content, fs::perms perms) {
  // The temporary stream is closed at the end of this statement. Linux refuses to execute a file
  // that is still open for writing.
  std::ofstream(path) << content;
  fs::permissions(path, perms);
}

// A folder holding the argument-writing script under `name` and its FIFO.
fs::path MakeArgvProgram(const fs::path& folder, const std::string& name) {
  // An existing folder is no error here, so the temporary folder itself can be passed.
  fs::create_directories(folder);
  WriteFile(folder / name, kArgvScript, fs::perms::owner_all);
  // Made before the program starts: otherwise the script's redirection would create a plain file
  // named "out" and nobody would wait for anybody.
  if (mkfifo((folder / "out").c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  return folder / name;
}

// The arguments written into the FIFO by the first program that opens it; none after the
// time-out.
std::optional<std::vector<std::string>> ReadArguments(const fs::path& fifo) {
  // Without O_NONBLOCK the open would hang until a writer appears, and a program that never starts
  // would block the test for good. O_CLOEXEC keeps the descriptor out of started programs.
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  bool ended = false;
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // On Linux a FIFO reports no hang-up to this reader until a writer has come and gone, so poll
    // sleeps through the start of the program.
    pollfd waiting{fd, POLLIN, 0};
    // The remaining time is computed anew in each round, so data arriving in pieces does not
    // extend the total wait.
    if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) data.append(buffer, static_cast<size_t>(n));
    // A read of zero bytes means that the last writer has closed the FIFO. Only then are the
    // arguments complete.
    ended = n == 0;
  }
  close(fd);
  // Arguments cut off by the time-out are dropped, not returned in part.
  if (!ended) return std::nullopt;
  std::vector<std::string> arguments;
  // Splits at the zero bytes and keeps empty arguments: the bytes of "a", zero, zero give "a" and
  // "".
  for (size_t start = 0; start < data.size();) {
    const size_t end = data.find('\0', start);
    arguments.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

// Children of this process that have ended and were not reaped.
int ZombieChildren() {
  int zombies = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    // Entries of /proc that are not processes, and processes that ended since the listing, give no
    // line and are skipped.
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...: the name may hold blanks and parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    if (parent == getpid() && state == 'Z') ++zombies;
  }
  return zombies;
}

// Polls, because a child closes its FIFO a little before it ends, and may be a zombie for a moment
// until it is reaped.
bool NoZombiesWithin(std::chrono::seconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (ZombieChildren() > 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The execute file action of a project saved in the temporary folder, run on the real shell;
// "pp" is 107.
class ExecuteFileOnLinux : public ::testing::Test {
 protected:
  ExecuteFileOnLinux() {
    SetShell(&shell);
    // Relative file names are resolved against the folder of the project file, so "tools/argv.sh"
    // is found in the temporary folder.
    project.FileName = (temp.Path() / "project.kvpj").string();
    context.Project = &project;
    locals[1] = 107;
    record.Context = &context;
    record.Locals = &locals;
  }
  // Runs before the members are destroyed, so the global shell pointer never refers to a dead
  // object.
  ~ExecuteFileOnLinux() override { SetShell(nullptr); }

  // The result tells whether the start succeeded; what the program did is seen only through its
  // FIFO.
  bool Execute(const std::string& file, const std::string& parameters) {
    TTransExecuteFileAction action(false);
    action.FileName = file;
    action.Parameters = parameters;
    return action.ExecuteOutgoing(record);
  }

  // The order of the members matters: the shell takes its opener path from temp, and the project
  // is built on context.
  test::TTempDir temp;
  TLinuxShell shell{(temp.Path() / "opener" / "open.sh").string()};
  TGlobalTranslateParams context;
  TPresetHandler project{context, {}};
  TLocals locals{};
  TTransExecRec record;
};

TEST_F(ExecuteFileOnLinux, TheProgramGetsExactlyTheSplitArguments) {
  MakeArgvProgram(temp.Path() / "tools", "argv.sh");
  // After C++ unescaping the text holds seven words. The last one, '', counts as an empty
  // argument, and $HOME stays as written.
  ASSERT_TRUE(Execute("tools/argv.sh",
                      "plain \"two words\" 'single $HOME' %pp% \"say \\\"hi\\\"\" it\\'s ''"));
  EXPECT_THAT(ReadArguments(temp.Path() / "tools" / "out"),
              testing::Optional(ElementsAre("plain", "two words", "single $HOME", "107",
                                            "say \"hi\"", "it's", "")));
}

TEST_F(ExecuteFileOnLinux, ShellMetacharactersReachTheProgramLiterally) {
  MakeArgvProgram(temp.Path(), "argv.sh");
  // This file appears only if some part of the parameters is executed as shell code.
  const std::string trap = (temp.Path() / "injected").string();
  // Only blanks separate words here, so "%pp%;touch" stays one argument and becomes "107;touch".
  ASSERT_TRUE(Execute("argv.sh", "%pp%;touch " + trap + " $(touch " + trap + ") `touch " + trap +
                                     "` |cat >" + trap + " &&x * ~ $HOME"));
  EXPECT_THAT(
      ReadArguments(temp.Path() / "out"),
      testing::Optional(ElementsAre("107;touch", trap, "$(touch", trap + ")", "`touch", trap + "`",
                                    "|cat", ">" + trap, "&&x", "*", "~", "$HOME")));
  EXPECT_FALSE(fs::exists(trap));
}

TEST_F(ExecuteFileOnLinux, AProgramInAFolderWithBlanksStarts) {
  MakeArgvProgram(temp.Path() / "my tools", "argv.sh");
  ASSERT_TRUE(Execute("my tools/argv.sh", "a"));
  EXPECT_THAT(ReadArguments(temp.Path() / "my tools" / "out"), testing::Optional(ElementsAre("a")));
}

TEST_F(ExecuteFileOnLinux, ACommandNameIsLookedUpInPath) {
  const fs::path program = MakeArgvProgram(temp.Path() / "bin", "korvane-argv-test");
  const char* oldPath = std::getenv("PATH");
  // Copied, because the setenv below may invalidate the pointer that getenv returned.
  const std::string saved = oldPath != nullptr ? oldPath : "";
  // The search has to get past a missing folder and an empty entry before it reaches the program's
  // folder.
  setenv("PATH", ("/nonexistent::" + program.parent_path().string() + ":" + saved).c_str(), 1);
  const bool started = Execute("korvane-argv-test", "x%pp%");
  // Restored before the assertion, which would otherwise leave the changed PATH to later tests.
  setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(started);
  EXPECT_THAT(ReadArguments(temp.Path() / "bin" / "out"), testing::Optional(ElementsAre("x107")));
}

TEST_F(ExecuteFileOnLinux, DocumentsFoldersAndUrlsGoToTheOpener) {
  MakeArgvProgram(temp.Path() / "opener", "open.sh");
  WriteFile(temp.Path() / "notes.txt", "text", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path fifo = temp.Path() / "opener" / "out";
  // The file is not executable, so it goes to the opener, and the parameters are dropped.
  ASSERT_TRUE(Execute("notes.txt", "ignored"));
  EXPECT_THAT(ReadArguments(fifo),
              testing::Optional(ElementsAre((temp.Path() / "notes.txt").string())));
  // An empty file name stands for the project's folder, passed with a trailing slash.
  ASSERT_TRUE(Execute("", ""));
  EXPECT_THAT(ReadArguments(fifo), testing::Optional(ElementsAre(temp.Path().string() + "/")));
  ASSERT_TRUE(Execute("https://example.org/?q=%pp%", ""));
  EXPECT_THAT(ReadArguments(fifo), testing::Optional(ElementsAre("https://example.org/?q=107")));
}

TEST_F(ExecuteFileOnLinux, AnExecutableDocumentIsOpenedNotRun) {
  MakeArgvProgram(temp.Path() / "opener", "open.sh");
  const fs::path trap = temp.Path() / "ran";
  const fs::path notes = temp.Path() / "notes.txt";
  // Executable and with a script line on purpose: OpenDocument must still hand it to the opener,
  // while running it would create the trap file.
  WriteFile(notes, "#!/bin/sh\ntouch " + trap.string() + "\n", fs::perms::owner_all);
  ASSERT_TRUE(shell.OpenDocument(notes.string(), nullptr));
  EXPECT_THAT(ReadArguments(temp.Path() / "opener" / "out"),
              testing::Optional(ElementsAre(notes.string())));
  EXPECT_FALSE(fs::exists(trap));
}

TEST_F(ExecuteFileOnLinux, ChildrenAreReapedWithoutWaiting) {
  MakeArgvProgram(temp.Path(), "argv.sh");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Execute("argv.sh", std::to_string(i)));
    // Waits until this program has written everything, so the next one finds the FIFO empty.
    ASSERT_TRUE(ReadArguments(temp.Path() / "out").has_value());
  }
  EXPECT_TRUE(NoZombiesWithin(kPatience));
}

TEST(LinuxShell, ChildrenStartWithNothingOfOurs) {
  test::TTempDir temp;
  const fs::path fifo = temp.Path() / "out";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The script reports where its standard input leads, whether descriptor 42 is open, and its mask
  // of blocked signals. $$ stays the pid of the script itself, even inside $( ).
  WriteFile(temp.Path() / "check.sh",
            "#!/bin/sh\n"
            "printf '%s\\0' \"$(readlink /proc/$$/fd/0)\" \"$([ -e /proc/$$/fd/42 ] && echo open "
            "|| echo closed)\" \"$(grep SigBlk /proc/$$/status)\" > \"$(dirname \"$0\")/out\"\n",
            fs::perms::owner_all);
  // dup2 leaves close-on-exec unset, so a child would inherit descriptor 42 unless the shell
  // closes it.
  const int leaked = dup2(STDOUT_FILENO, 42);
  ASSERT_EQ(leaked, 42);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigset_t old;
  // A signal mask survives both fork and exec, so the child would start with SIGUSR1 blocked
  // unless the shell resets it.
  pthread_sigmask(SIG_BLOCK, &blocked, &old);
  TLinuxShell shell;
  const bool started = shell.Open((temp.Path() / "check.sh").string(), "", nullptr);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  close(leaked);
  ASSERT_TRUE(started);
  std::optional<std::vector<std::string>> seen = ReadArguments(fifo);
  ASSERT_TRUE(seen.has_value());
  ASSERT_EQ(seen->size(), 3u);
  EXPECT_EQ((*seen)[0], "/dev/null");
  EXPECT_EQ((*seen)[1], "closed");
  // Skips the seven characters of "SigBlk:"; stoull passes over the tab that follows and reads the
  // hexadecimal mask.
  const unsigned long long blockedMask = std::stoull((*seen)[2].substr(7), nullptr, 16);
  // Signal n is bit n - 1 of the mask: where SIGUSR1 is 10, bit 9 or 0x200 is tested.
  EXPECT_EQ(blockedMask & (1ull << (SIGUSR1 - 1)), 0u) << (*seen)[2];
}

TEST(LinuxShell, RefusesWhatItCannotStart) {
  test::TTempDir temp;
  TLinuxShell shell((temp.Path() / "no-opener").string());
  // Exists and is executable, so the unclosed quote is the sole reason to refuse it.
  WriteFile(temp.Path() / "run.sh", "#!/bin/sh\n", fs::perms::owner_all);
  struct TCase {
    std::string file;
    std::string parameters;
    std::string reason;
  };
  const TCase cases[] = {
      {(temp.Path() / "missing").string(), "", "No such file or directory"},
      {(temp.Path() / "run.sh").string(), "\"open", "a quote in the parameters is not closed"},
      {"korvane-no-such-command", "", "command not found: korvane-no-such-command"},
      {"", "", "no file given"},
      {temp.Path().string(), "", "no-opener"},
  };
  for (const TCase& c : cases) {
    std::string reason;
    EXPECT_FALSE(shell.Open(c.file, c.parameters, &reason)) << c.file;
    EXPECT_THAT(reason, HasSubstr(c.reason)) << c.file;
  }
  EXPECT_TRUE(shell.FileExists(temp.Path().string()));
  EXPECT_FALSE(shell.FileExists((temp.Path() / "missing").string()));
}

}  // namespace
}  // namespace korvane
