#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/log_output.h"
#include "engine/action_registry.h"
#include "engine/trans_action.h"

namespace korvane::test {

// "Trak": counts its live objects, so a test sees when an entry (which owns its actions)
// is destroyed.
class TTrackedAction : public TTransAction {
 public:
  explicit TTrackedAction(bool incoming) : TTransAction(incoming) { ++Live; }
  ~TTrackedAction() override { --Live; }

  void Clear() override {}
  std::unique_ptr<TTransAction> Clone() const override {
    return std::make_unique<TTrackedAction>(IsIncoming);
  }
  std::string SaveToString() const override { return "Trak"; }
  size_t LoadFromString(std::string_view) override { return 4; }
  std::string GetDescription() const override { return "tracked"; }
  int GetKind() const override { return kKindTimer; }
  int GetThreadLevel() const override { return 1; }
  int GetDirections() const override { return kDirectionIncoming | kDirectionOutgoing; }

  static inline std::atomic<int> Live{0};
};

// "Fail": a registered tag whose text can never be read.
class TFailingAction : public TTrackedAction {
 public:
  using TTrackedAction::TTrackedAction;
  size_t LoadFromString(std::string_view) override { throw EReadError("broken test action"); }
};

struct TCaptureLog : TLogOutput {
  void LogLine(std::string_view line) override { Lines.emplace_back(line); }
  std::vector<std::string> Lines;
};

// Runs `walk` over and over on three threads for as long as `change` runs on this one.
template <class TWalk, class TChange>
void WalkWhileChanging(TWalk walk, TChange change) {
  std::atomic<bool> done{false};
  std::vector<std::thread> walkers;
  for (int t = 0; t < 3; ++t) {
    walkers.emplace_back([&] {
      while (!done)
        walk();
    });
  }
  change();
  done = true;
  for (std::thread& walker : walkers)
    walker.join();
}

inline void RegisterModelTestActions() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEngineActions();
    RegisterAction("Trak", MakeAction<TTrackedAction>);
    RegisterAction("Fail", MakeAction<TFailingAction>);
  });
}

}  // namespace korvane::test
