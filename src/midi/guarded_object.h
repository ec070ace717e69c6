#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <thread>

namespace korvane {

// An object owned by the main thread that other threads use briefly (an open output
// connection that any thread sends through). The main thread publishes and withdraws it; a
// use never waits and allocates nothing, and Withdraw returns the object only once no use can
// still reach it, so the main thread may then close and free it.
//
// Uses register in the counter of the current epoch; Withdraw unpublishes, moves to the next
// epoch and waits until the previous epoch's uses have ended. Uses that start meanwhile count
// in the new epoch and see the object gone, so a steady stream of uses cannot hold Withdraw up.
template <class T>
class TGuardedObject {
 public:
  TGuardedObject() = default;
  ~TGuardedObject() { Withdraw(); }
  TGuardedObject(const TGuardedObject&) = delete;
  TGuardedObject& operator=(const TGuardedObject&) = delete;

  // Any thread. Keep it only for one short call: Withdraw waits for it.
  class TUse {
   public:
    explicit TUse(const TGuardedObject& guarded) : guarded_(guarded) {
      // All accesses are sequentially consistent. Registered under epoch e, this use's load of
      // the object comes after the check of e; a Withdraw ending epoch e stores none before it
      // leaves e, so the load sees none, or an object that this Withdraw will wait for.
      for (;;) {
        epoch_ = guarded_.epoch_.load();
        Counter().fetch_add(1);
        if (guarded_.epoch_.load() == epoch_) break;
        Counter().fetch_sub(1);
      }
      object_ = guarded_.published_.load();
    }
    ~TUse() { Counter().fetch_sub(1); }
    TUse(const TUse&) = delete;
    TUse& operator=(const TUse&) = delete;

    explicit operator bool() const { return object_ != nullptr; }
    T* operator->() const { return object_; }

   private:
    std::atomic<int>& Counter() const { return guarded_.users_[epoch_ & 1]; }

    const TGuardedObject& guarded_;
    unsigned epoch_ = 0;
    T* object_ = nullptr;
  };

  // Main thread. Replaces nothing: withdraw the old object first.
  void Publish(std::unique_ptr<T> object) {
    owned_ = std::move(object);
    published_.store(owned_.get());
  }

  // Main thread. Returns the object (none if none was published) once no use holds it.
  std::unique_ptr<T> Withdraw() {
    if (!owned_) return nullptr;
    published_.store(nullptr);
    const unsigned ending = epoch_.fetch_add(1);
    while (users_[ending & 1].load() != 0)
      std::this_thread::yield();
    return std::move(owned_);
  }

  // Main thread.
  T* Get() const { return owned_.get(); }

 private:
  std::unique_ptr<T> owned_;
  std::atomic<T*> published_{nullptr};
  std::atomic<unsigned> epoch_{0};
  mutable std::array<std::atomic<int>, 2> users_{};
};

}  // namespace korvane
