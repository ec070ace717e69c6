/*
 * Runs one-shot timers from the main loop. A timer owns its TState and the list holds it weakly,
 * so freeing the timer is enough to take it off. Start and Stop only write that state; FireDue
 * acts on it, and NextDue reads it.
 */
#include "app/polled_timers.h"

#include <utility>

namespace korvane {

class TPolledTimers::TTimer final : public TOneShotTimer {
 public:
  TTimer(std::shared_ptr<TState> state, TPolledTimers& owner)
      : state_(std::move(state)), now_(owner.now_) {}

  void Start(uint32_t ms, TFired fired) override {
    // Starting an armed timer replaces its due time and its callback.
    state_->Due = now_() + std::chrono::milliseconds(ms);
    state_->Fired = std::move(fired);
    state_->Armed = true;
  }
  void Stop() override {
    state_->Armed = false;
    state_->Fired = nullptr;
  }

 private:
  std::shared_ptr<TState> state_;
  std::function<TClock::time_point()> now_;
};

std::unique_ptr<TOneShotTimer> TPolledTimers::Create() {
  auto state = std::make_shared<TState>();
  timers_.push_back(state);
  return std::make_unique<TTimer>(std::move(state), *this);
}

void TPolledTimers::FireDue() {
  std::erase_if(timers_, [](const std::weak_ptr<TState>& timer) { return timer.expired(); });
  // The time is read once per turn, so a slow firing does not make further timers due in the same
  // turn.
  const TClock::time_point now = now_();
  // By index and by copy: a firing may create timers, or start, stop or free its own.
  for (size_t i = 0; i < timers_.size(); ++i) {
    const std::shared_ptr<TState> state = timers_[i].lock();
    if (!state || !state->Armed || state->Due > now) continue;
    // Disarmed and emptied before the call: a firing that starts its own timer again would
    // otherwise lose the new setting.
    state->Armed = false;
    const TOneShotTimer::TFired fired = std::move(state->Fired);
    state->Fired = nullptr;
    if (fired) fired();
  }
}

std::optional<TPolledTimers::TClock::time_point> TPolledTimers::NextDue() const {
  std::optional<TClock::time_point> next;
  for (const std::weak_ptr<TState>& timer : timers_) {
    const std::shared_ptr<TState> state = timer.lock();
    if (state && state->Armed && (!next || state->Due < *next)) next = state->Due;
  }
  return next;
}

}  // namespace korvane
