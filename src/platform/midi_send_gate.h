#pragma once

#include <atomic>
#include <thread>

namespace korvane {

// Lets calls into a connection run on any thread while the main thread closes it: a call
// passes only while the gate is open, and Close returns once every call that passed has left.
// Passing never waits; Close waits for the calls inside, which must be short.
class TSendGate {
 public:
  // A pass through the gate; test it before using what the gate guards.
  class TPass {
   public:
    explicit TPass(TSendGate& gate) : gate_(gate), open_(gate.Enter()) {}
    ~TPass() { gate_.Leave(); }
    TPass(const TPass&) = delete;
    TPass& operator=(const TPass&) = delete;
    explicit operator bool() const { return open_; }

   private:
    TSendGate& gate_;
    bool open_;
  };

  bool IsClosed() const { return closed_.load(std::memory_order_acquire); }

  // Idempotent.
  void Close() {
    closed_.store(true, std::memory_order_seq_cst);
    while (inside_.load(std::memory_order_seq_cst) != 0)
      std::this_thread::yield();
  }

 private:
  // Sequentially consistent on both sides: either Close sees the caller inside, or the caller
  // sees the gate closed.
  bool Enter() {
    inside_.fetch_add(1, std::memory_order_seq_cst);
    return !closed_.load(std::memory_order_seq_cst);
  }
  void Leave() { inside_.fetch_sub(1, std::memory_order_seq_cst); }

  std::atomic<bool> closed_{false};
  std::atomic<int> inside_{0};
};

}  // namespace korvane
