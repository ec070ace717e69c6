#include "app/headless_app.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "app/controller_session.h"
#include "app/headless_message_boxes.h"
#include "app/kv_high_level.h"
#include "app/loopback_replay.h"
#include "app/polled_timers.h"
#include "app/stop_request.h"
#include "app/terminal_text.h"
#include "base/main_thread.h"
#include "platform/loopback/loopback_midi_system.h"

namespace korvane {
namespace {

using TClock = std::chrono::steady_clock;

// The longest wait of an idle turn: how soon a stop signal is noticed and loopback output
// printed. Calls handed to the main thread wake it at once.
constexpr auto kIdleTurn = std::chrono::milliseconds(20);
// How often a replay looks whether the engine has settled; calls handed to the main thread wake
// it at once.
constexpr auto kSettleTurn = std::chrono::milliseconds(1);

class THeadlessRun {
 public:
  THeadlessRun(const THeadlessOptions& options, std::ostream& out, std::ostream& err)
      : options_(options),
        out_(out),
        err_(err),
        boxes_(err),
        session_(options, mainLoop_, boxes_, [this] { return timers_.Create(); }) {
    TKVHighLevel& controller = session_.Controller();
    // Standard error is this program's only channel; Print decides what reaches it.
    controller.DebugOutput = false;
    controller.OnMessage = [this](const std::string& text, int severity) { Print(text, severity); };
  }

  int Run(const std::vector<TReplayEvent>& events) {
    // A replay runs the same with any user's settings: it reads only a settings file.
    const TControllerSession::TStarted started = session_.Start(!Replaying());
    if (started.CloseMode) return kExitOk;
    // A project that cannot be loaded has been reported; ports, MIDI Thru and virtual ports
    // run on without it, so that an unattended start is not left doing nothing. A replay
    // still fails, since it did not replay into the project it was given.
    const int status =
        started.ProjectWanted && !started.Loaded && Replaying() ? kExitFailure : kExitOk;
    if (Replaying()) {
      Replay(events);
      session_.End(false);
    } else {
      RunUntilStopped();
      session_.End(options_.SaveSettings);
    }
    mainLoop_.ServePending();
    PrintSent();
    return status;
  }

 private:
  bool Replaying() const { return !options_.ReplayFile.empty(); }

  void Print(const std::string& text, int severity) {
    const TKVHighLevel& controller = session_.Controller();
    const bool shown = severity == kError || severity == kNotice ||
                       (severity == kInformation && controller.DebugMode()) ||
                       controller.VerboseMode();
    if (shown) err_ << TerminalText(text) << '\n' << std::flush;
  }

  void PrintSent() {
    if (TLoopbackMidiSystem* loopback = session_.Loopback()) PrintLoopbackSent(*loopback, out_);
  }

  // Serves the main thread's work, then waits for more, at most until `until`.
  void Turn(TClock::time_point until) {
    mainLoop_.ServePending();
    timers_.FireDue();
    TClock::time_point now = TClock::now();
    if (now >= nextDevicePoll_) {
      nextDevicePoll_ = now + kDevicePollInterval;
      session_.Controller().PollDevices();
    }
    PrintSent();
    until = std::min({until, now + kIdleTurn, nextDevicePoll_});
    if (const std::optional<TClock::time_point> timer = timers_.NextDue())
      until = std::min(until, *timer);
    now = TClock::now();
    if (until > now) {
      // Rounded up, so that a wait never ends just short of its time and spins.
      mainLoop_.WaitForWork(std::chrono::ceil<std::chrono::milliseconds>(until - now));
    }
  }

  void RunUntilStopped() {
    while (!ProgramStopRequested())
      Turn(TClock::time_point::max());
  }

  void Replay(const std::vector<TReplayEvent>& events) {
    TLoopbackReplay replay(events, *session_.Loopback(), session_.Controller());
    const TClock::time_point start = TClock::now();
    while (const std::optional<std::chrono::milliseconds> next = replay.NextDue()) {
      const TClock::time_point due = start + *next;
      while (TClock::now() < due) {
        if (ProgramStopRequested()) return;
        Turn(due);
      }
      replay.InjectNext();
      Settle(replay);
      if (ProgramStopRequested()) return;
    }
    PrintSent();
    const TClock::time_point end =
        TClock::now() + std::chrono::milliseconds(options_.ReplayLingerMs);
    while (TClock::now() < end && !ProgramStopRequested())
      Turn(end);
  }

  // Until the engine has finished with the event and the main thread with what it handed on.
  void Settle(const TLoopbackReplay& replay) {
    while (!ProgramStopRequested()) {
      // Looked at before serving: the dispatcher may wait for what the main thread serves.
      const bool settled = replay.Settled();
      if (mainLoop_.ServePending() > 0) continue;
      if (settled) return;
      mainLoop_.WaitForWork(kSettleTurn);
    }
  }

  const THeadlessOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  THeadlessMessageBoxes boxes_;
  // Made before and destroyed after the controller, in this order.
  TMainThreadLoop mainLoop_;
  TPolledTimers timers_;
  TClock::time_point nextDevicePoll_ = TClock::now() + kDevicePollInterval;
  TControllerSession session_;
};

}  // namespace

int RunHeadless(const THeadlessOptions& options, std::ostream& out, std::ostream& err) {
  // Read before anything starts: a bad events file is a usage error.
  std::vector<TReplayEvent> events;
  if (!options.ReplayFile.empty()) {
    std::optional<std::vector<TReplayEvent>> read = ReadReplayFile(options.ReplayFile, err);
    if (!read) return kExitUsage;
    events = std::move(*read);
  }
  return THeadlessRun(options, out, err).Run(events);
}

}  // namespace korvane
