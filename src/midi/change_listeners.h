#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace korvane {

// The change listeners of one main-thread object. Between BeginUpdate and the EndUpdate that
// closes the outermost update, notifications only mark one as pending; that EndUpdate delivers
// it once.
template <typename TSender>
class TChangeListeners {
 public:
  // Called on the main thread with the sender; may add or remove listeners.
  using TListener = std::function<void(TSender&)>;

  // Returns a handle for Remove; the next Add reuses a removed record.
  int Add(TListener listener) {
    for (size_t i = 0; i < listeners_.size(); ++i) {
      if (!listeners_[i]) {
        listeners_[i] = std::move(listener);
        return static_cast<int>(i);
      }
    }
    listeners_.push_back(std::move(listener));
    return static_cast<int>(listeners_.size()) - 1;
  }

  void Remove(int handle) {
    if (handle >= 0 && static_cast<size_t>(handle) < listeners_.size()) {
      listeners_[static_cast<size_t>(handle)] = nullptr;
    }
  }

  void BeginUpdate() { ++updateCount_; }

  void EndUpdate(TSender& sender) {
    if (updateCount_ == 0) return;
    if (--updateCount_ == 0 && pending_) Notify(sender);
  }

  void Notify(TSender& sender) {
    if (updateCount_ > 0) {
      pending_ = true;
      return;
    }
    pending_ = false;
    // A listener may add or remove listeners while it runs, which can move or clear its own
    // record: call a copy, and look each record up again by index.
    for (size_t i = 0; i < listeners_.size(); ++i) {
      if (!listeners_[i]) continue;
      TListener listener = listeners_[i];
      listener(sender);
    }
  }

 private:
  std::vector<TListener> listeners_;
  int updateCount_ = 0;
  bool pending_ = false;
};

// BeginUpdate for the lifetime of the scope, so that an exception still ends the update.
template <typename TOwner>
class TUpdateScope {
 public:
  explicit TUpdateScope(TOwner& owner) : owner_(owner) { owner_.BeginUpdate(); }
  ~TUpdateScope() { owner_.EndUpdate(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  TOwner& owner_;
};

}  // namespace korvane
