// The headless program as a user runs it against a JACK server: another program's ports are
// named in the project, notes are translated, and a stop signal ends it cleanly.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "jack_harness/jack_test_server.h"
#include "jack_harness/probe_clients.h"
#include "support/file_text.h"

extern char** environ;

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TBytes;
using test::TReceiver;
using test::TSender;

// An alias list of the stored project form: a count, then each name with its length.
std::string AliasList(const std::string& name) {
  char head[16];
  std::snprintf(head, sizeof head, "MIDA0001%04X", static_cast<unsigned>(name.size()));
  return head + name;
}

// Notes from `in` come out of `out` as controller changes of the same numbers; without port
// names, from every open input to every open output.
std::string NoteToCcProject(const std::string& in = {}, const std::string& out = {}) {
  std::string ports;
  if (!in.empty()) ports += "DefaultInPorts=" + AliasList(in) + "\r\n";
  if (!out.empty()) ports += "DefaultOutPorts=" + AliasList(out) + "\r\n";
  return "[Project]\r\nVersion=2\r\n" + ports +
         "[Preset.0]\r\nName=Notes\r\nActive=1\r\nPresetSwitchIgnore=0\r\n"
         "Name0=Note to CC\r\nIncoming0=MID190ppqq\r\nOutgoing0=MID1B0ppqq\r\n"
         "Options0=Actv01Stop01OutO00\r\n";
}

// A connection shows in the graph a moment before it carries data: the test knocks with this
// note until its translation comes back.
const TBytes kKnock{0x90, 0x30, 0x01};
const TBytes kKnockTranslated{0xB0, 0x30, 0x01};

// Polls: the program runs in its own time, in another process.
template <class TCondition>
bool Eventually(TCondition condition) {
  const auto deadline = std::chrono::steady_clock::now() + test::kProbePatience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The program, started with its output in files, and stopped like a user's Ctrl+C.
class TProgram {
 public:
  TProgram(const fs::path& folder, std::vector<std::string> args) : folder_(folder) {
    std::vector<char*> argv;
    args.insert(args.begin(), KORVANE_PROGRAM);
    for (std::string& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, (folder / "stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, (folder / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int failed = posix_spawn(&pid_, KORVANE_PROGRAM, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) pid_ = -1;
  }
  ~TProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Running() const { return pid_ > 0; }
  // The exit status after SIGTERM, or -1 when the program did not end by itself in time.
  int Stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    if (!Eventually([&] { return waitpid(pid_, &status, WNOHANG) != 0; })) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Errors() const { return test::ReadFileText((folder_ / "stderr").string()); }

 private:
  fs::path folder_;
  pid_t pid_ = -1;
};

// Watches the graph from a client of its own.
class TGraphWatch {
 public:
  TGraphWatch() : client_(jack_client_open("e2e-watch", JackNoStartServer, nullptr)) {}
  ~TGraphWatch() {
    if (client_ != nullptr) jack_client_close(client_);
  }
  bool Connected(const std::string& port) const {
    const jack_port_t* handle = jack_port_by_name(client_, port.c_str());
    return handle != nullptr && jack_port_connected(handle) > 0;
  }
  // Links two ports, as a patch bay does; whether they are linked.
  bool Link(const std::string& source, const std::string& destination) const {
    const int result = jack_connect(client_, source.c_str(), destination.c_str());
    return result == 0 || result == EEXIST;
  }

 private:
  jack_client_t* client_;
};

TEST(HeadlessOverJack, TranslatesBetweenOtherProgramsFollowsTheirPortsAndEndsCleanlyOnSignal) {
  if (test::kJackHiddenFromThreadSanitizer) GTEST_SKIP() << test::kThreadSanitizerSkip;
  const test::TJackTestServer server;
  TSender keys("e2e-keys");
  TReceiver synth("e2e-synth");
  const TGraphWatch graph;

  const fs::path folder = fs::temp_directory_path() / ("korvane-e2e-jack-" + server.Name());
  fs::create_directories(folder);
  const fs::path project = folder / "notes.kvpj";
  std::ofstream(project, std::ios::binary) << NoteToCcProject(keys.PortName(), synth.PortName());
  // Settings of this run stay in the folder, not in the user's own.
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);

  TProgram program(folder, {"--headless", "--midi-backend", "jack", "--verbose", project});
  ASSERT_TRUE(program.Running());
  ASSERT_TRUE(Eventually([&] {
    return graph.Connected(keys.PortName()) && graph.Connected(synth.PortName());
  })) << program.Errors();

  // A connection shows in the graph a moment before it carries data: knock until one note
  // has come through.
  const TBytes knock = kKnock;
  const auto heard = [&](const TBytes& message) {
    const std::vector<TBytes> received = test::BytesOf(synth.received.Items());
    return std::find(received.begin(), received.end(), message) != received.end();
  };
  ASSERT_TRUE(Eventually([&] {
    keys.Send({{0, knock}});
    return heard({0xB0, 0x30, 0x01});
  })) << program.Errors();
  // (A note-on of velocity 0 would not do: PipeWire does not pass it as it is.)
  keys.Send({{0, {0x90, 0x40, 0x60}}, {5, {0x90, 0x41, 0x20}}});
  ASSERT_TRUE(Eventually([&] { return heard({0xB0, 0x41, 0x20}); })) << program.Errors();
  std::vector<TBytes> received = test::BytesOf(synth.received.Items());
  std::erase(received, TBytes{0xB0, 0x30, 0x01});
  EXPECT_EQ(received, (std::vector<TBytes>{{0xB0, 0x40, 0x60}, {0xB0, 0x41, 0x20}}))
      << program.Errors();

  // Unplugged, the other program's port is let go; plugged in again, it is taken up again.
  keys.RemovePort();
  ASSERT_TRUE(Eventually([&] {
    return program.Errors().find("Closed MIDI IN: " + keys.PortName()) != std::string::npos;
  })) << program.Errors();
  keys.RestorePort();
  synth.received.Clear();
  ASSERT_TRUE(Eventually([&] {
    keys.Send({{0, knock}});
    return heard({0xB0, 0x30, 0x01});
  })) << program.Errors();

  EXPECT_EQ(program.Stop(), 0) << program.Errors();
  EXPECT_FALSE(graph.Connected(keys.PortName()));
  EXPECT_FALSE(graph.Connected(synth.PortName()));
  const std::string errors = program.Errors();
  EXPECT_NE(errors.find("Closed MIDI IN: " + keys.PortName()), std::string::npos) << errors;
  EXPECT_NE(errors.find("Closed MIDI OUT: " + synth.PortName()), std::string::npos) << errors;
  // Settings are written where they are kept between runs.
  bool saved = false;
  for (const auto& entry : fs::recursive_directory_iterator(folder / "config"))
    saved = saved || entry.path().extension() == ".ini";
  EXPECT_TRUE(saved);
  fs::remove_all(folder);
}

// The settings file the program wrote below `folder`.
std::string SavedSettings(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".ini") return test::ReadFileText(entry.path().string());
  }
  return {};
}

// The lines of an INI text's section, up to the next section.
std::string SectionOf(const std::string& text, const std::string& section) {
  const size_t start = text.find("[" + section + "]");
  if (start == std::string::npos) return {};
  const size_t end = text.find("\n[", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// Another program plays into the program's virtual input and listens to its virtual output,
// linked in a patch bay; whether a note came back translated.
bool NotesPassThroughVirtualPorts(const std::string& client) {
  TSender keys("e2e-keys");
  TReceiver synth("e2e-synth");
  const TGraphWatch graph;
  if (!Eventually([&] {
        return graph.Link(keys.PortName(), client + ":Velk's Korvane 1 in") &&
               graph.Link(client + ":Velk's Korvane 1 out", synth.PortName());
      }))
    return false;
  return Eventually([&] {
    keys.Send({{0, kKnock}});
    const std::vector<TBytes> received = test::BytesOf(synth.received.Items());
    return std::find(received.begin(), received.end(), kKnockTranslated) != received.end();
  });
}

// A first run with fresh settings makes a virtual port pair and names both ports on the
// command line: they open in that run and are saved once each. When the JACK server is
// restarted under the program, it connects again and its virtual ports come back under their
// names.
TEST(HeadlessOverJack, VirtualPortsNamedInTheFirstRunCarryNotesAlsoAfterTheServerRestarts) {
  if (test::kJackHiddenFromThreadSanitizer) GTEST_SKIP() << test::kThreadSanitizerSkip;
  test::TJackTestServer server;
  const fs::path folder = fs::temp_directory_path() / ("korvane-e2e-virtual-" + server.Name());
  fs::create_directories(folder);
  const fs::path project = folder / "notes.kvpj";
  std::ofstream(project, std::ios::binary) << NoteToCcProject();
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);

  const std::string in = "Velk's Korvane 1 Virtual In";
  const std::string out = "Velk's Korvane 1 Virtual Out";
  TProgram program(folder, {"--headless", "--midi-backend", "jack", "--verbose", "--qmidi", "1",
                            "--midi-in", in, "--midi-out", out, project});
  ASSERT_TRUE(program.Running());
  ASSERT_TRUE(NotesPassThroughVirtualPorts("Korvane")) << program.Errors();

  server.Restart();
  const auto restarted = std::chrono::steady_clock::now();
  ASSERT_TRUE(NotesPassThroughVirtualPorts("Korvane")) << program.Errors();
  RecordProperty("restart_to_first_note_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - restarted)
                                      .count()));

  EXPECT_EQ(program.Stop(), 0) << program.Errors();
  const std::string settings = SavedSettings(folder / "config");
  EXPECT_EQ(Occurrences(SectionOf(settings, "MIDI.in"), "=" + in), 1u) << settings;
  EXPECT_EQ(Occurrences(SectionOf(settings, "MIDI.out"), "=" + out), 1u) << settings;
  fs::remove_all(folder);
}

}  // namespace
}  // namespace korvane
