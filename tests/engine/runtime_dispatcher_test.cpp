/*
 * Queues actions and events on a dispatcher that serves them away from the test thread, and checks
 * what the recording host and the probes saw. Entries made with level 3 are handed to the main
 * thread and wait there until ServeUntil serves the loop; level 1 entries run without it.
 * WaitUntil merely polls, which lets a test hold a level 3 action in flight while it looks at the
 * dispatcher.
 */
#include "engine/runtime_dispatcher.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/main_thread.h"
#include "engine/shared_lock.h"
#include "engine/trans_list.h"
#include "engine_test_support.h"

namespace korvane {
namespace {

using test::MakeProbeEntry;
using test::TProbeAction;
using test::TProbeLog;
using test::WaitUntil;
using Strings = std::vector<std::string>;

// The dispatcher calls in from its own thread while the test reads the lists, so both sides take
// the mutex. failActivity is atomic because it is read before the lock is taken.
class TRecordingHost : public TRuntimeDispatcher::THost {
 public:
  void ProcessQueuedEvent(TTransEventRec& event) override {
    std::lock_guard lock(mutex);
    events.push_back(event.PresetName + "/" + std::to_string(event.Param));
  }
  void ReportActivity(uint16_t flags) override {
    // Thrown before anything is recorded, so a failed report leaves no entry in activity.
    if (failActivity) throw std::runtime_error("lamps broken");
    std::lock_guard lock(mutex);
    activity.push_back(flags);
  }
  void ReportError(const std::string& message) override {
    std::lock_guard lock(mutex);
    errors.push_back(message);
  }

  std::mutex mutex;
  Strings events;
  std::vector<uint16_t> activity;
  Strings errors;
  std::atomic<bool> failActivity{false};
};

class RuntimeDispatcher : public ::testing::Test {
 protected:
  // The record points at the by-value locals, which die when this returns; a queued action
  // therefore relies on the dispatcher's own copy.
  void Queue(TTransMsg* entry, TLocals locals = {}) {
    TTransExecRec record{nullptr, 0, entry, 0, preset.get(), &locals};
    dispatcher.QueueAction(record);
  }

  template <class TCondition>
  bool ServeUntil(TCondition condition) {
    return test::ServeUntil(loop, condition);
  }

  TMainThreadLoop loop;
  TSharedLock projectLock;
  TRecordingHost host;
  TProbeLog probes;
  std::shared_ptr<TTransList> preset = std::make_shared<TLockableTransList>();
  // Declared last and so destroyed first, while the lock, loop, host and probes it works with
  // still exist.
  TRuntimeDispatcher dispatcher{projectLock, loop, host};
};

TEST_F(RuntimeDispatcher, StoppingDiscardsWhatIsStillQueuedReleasingEachEntryOnce) {
  // Live is a shared count, so the checks compare against its starting value.
  const int before = TProbeAction::Live;
  Queue(MakeProbeEntry(kKindMidi, kKindNone, 3, "blocker", &probes).get());
  for (int i = 0; i < 5; ++i)
    Queue(MakeProbeEntry(kKindMidi, kKindNone, 1, "discarded", &probes).get());
  // Once the blocker is taken, the dispatcher waits for the main thread, which does not serve
  // it yet.
  ASSERT_TRUE(WaitUntil([&] { return dispatcher.Count() == 5; }));
  // The blocker and five waiting entries make six, with two probe actions each: 12.
  EXPECT_EQ(TProbeAction::Live, before + 12) << "queued entries stay alive";
  std::weak_ptr<TTransList> queuedPreset = preset;
  // Drops the fixture's own reference, so from here the queued actions alone keep the preset
  // alive.
  preset.reset();
  EXPECT_FALSE(queuedPreset.expired()) << "queued actions keep their preset";

  dispatcher.Stop();
  EXPECT_EQ(probes.Names(), Strings{"blocker"}) << "served while stopping";
  EXPECT_EQ(TProbeAction::Live, before);
  EXPECT_TRUE(queuedPreset.expired());

  Queue(MakeProbeEntry(kKindMidi, kKindNone, 1, "late", &probes).get());
  EXPECT_EQ(dispatcher.Count(), 0) << "a stopped dispatcher takes nothing";
  EXPECT_EQ(TProbeAction::Live, before);
  // A second Stop has to be harmless.
  dispatcher.Stop();
}

// Count() drops to 0 as soon as the action is taken, before it has run. Code that waits for work
// to finish must therefore ask Idle() and not Count().
TEST_F(RuntimeDispatcher, IsIdleOnlyOnceAnActionHandedToTheMainThreadHasRun) {
  EXPECT_TRUE(dispatcher.Idle());
  Queue(MakeProbeEntry(kKindMidi, kKindNone, 3, "handed over", &probes).get());
  // Taken from the queue, and waiting for the main thread, which does not serve it yet.
  ASSERT_TRUE(WaitUntil([&] { return dispatcher.Count() == 0; }));
  EXPECT_FALSE(dispatcher.Idle());
  ASSERT_TRUE(ServeUntil([&] { return dispatcher.Idle(); }));
  EXPECT_EQ(probes.Names(), Strings{"handed over"});
}

TEST_F(RuntimeDispatcher, AQueuedActionWorksOnACopyOfTheLocals) {
  TEntryRef entry = MakeProbeEntry(kKindMidi, kKindNone, 3, "copy", &probes);
  TLocals locals{};
  locals[0] = 7;
  {
    TTransExecRec record{nullptr, 0, entry.get(), 0, nullptr, &locals};
    dispatcher.QueueAction(record);
  }
  // Changed after queueing but before the action runs; the probe must still see 7.
  locals[0] = 8;
  ASSERT_TRUE(ServeUntil([&] { return probes.Count() == 1; }));
  EXPECT_EQ(probes.Runs()[0].FirstLocal, 7);
  // Level 3 runs on the thread that serves the loop, which is this one.
  EXPECT_EQ(probes.Runs()[0].Thread, std::this_thread::get_id());
}

TEST_F(RuntimeDispatcher, ActivityIsReportedAndItsErrorsGoToTheErrorOutput) {
  TEntryRef inactive = MakeProbeEntry(kKindMidi, kKindNone, 1, "inactive", &probes);
  inactive->Active = false;
  TEntryRef entry = MakeProbeEntry(kKindMidi, kKindNone, 1, "run", &probes);
  Queue(inactive.get());
  Queue(entry.get());
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(host.mutex);
    return host.activity.size() == 2;
  }));
  // Set after both reports have arrived, so just the third one throws.
  host.failActivity = true;
  Queue(entry.get());
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(host.mutex);
    return !host.errors.empty();
  }));
  // Taken after the waits, because their conditions lock the same mutex.
  std::lock_guard lock(host.mutex);
  EXPECT_EQ(host.activity, (std::vector<uint16_t>{0, 16384})) << "inactive entry: nothing";
  EXPECT_EQ(host.errors, Strings{"lamps broken"});
}

TEST_F(RuntimeDispatcher, QueuedEventsKeepTheirOwnPresetName) {
  TTransEventRec event;
  // A name of 100 characters lives on the heap, so a queue that kept a pointer into the reused
  // event would show the changed text.
  event.PresetName = std::string(100, 'x');
  event.Param = 1;
  dispatcher.QueueEvent(event);
  event.PresetName = "changed";
  event.Param = 2;
  dispatcher.QueueEvent(event);
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(host.mutex);
    return host.events.size() == 2;
  }));
  std::lock_guard lock(host.mutex);
  EXPECT_EQ(host.events, Strings({std::string(100, 'x') + "/1", "changed/2"}));
}

}  // namespace
}  // namespace korvane
