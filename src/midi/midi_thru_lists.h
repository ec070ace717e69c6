#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "midi/midi_alias.h"

namespace korvane {

class TMidiRouter;

// For every input entry of the MIDI manager, the output aliases that receive its MIDI Thru.
//
// The main thread rebuilds the lists whenever the routes or the alias resolution change; the
// threads that receive MIDI read them while it may do so. A rebuild fills a new immutable
// snapshot and publishes it with one atomic store, so a reader sees the old lists or the new
// ones, never a half-built one. Readers announce themselves in an atomic counter for the
// duration of a TReader; a replaced snapshot waits on the main thread and is freed there by the
// first rebuild or Reclaim that finds no reader in flight. Reading is wait-free (an atomic
// increment, a load and a decrement), takes no lock and allocates nothing; the main thread never
// waits for a reader either.
class TMidiThruLists {
 public:
  TMidiThruLists() = default;
  // Main thread, once no reader can be in flight (every input port closed).
  ~TMidiThruLists();
  TMidiThruLists(const TMidiThruLists&) = delete;
  TMidiThruLists& operator=(const TMidiThruLists&) = delete;

  // Main thread: the list of input entry i becomes router.OutAliasesFor(i), for
  // 0 <= i < inputCount. Then frees what Reclaim can.
  void Rebuild(const TMidiRouter& router, int inputCount);
  // Main thread: frees the replaced snapshots when no reader is in flight. Rebuild does this
  // too; call it again later (e.g. from a timer) when readers were busy.
  void Reclaim();
  // Replaced snapshots not freed yet.
  size_t RetiredCount() const { return retired_.size(); }

  // Any thread: keeps the snapshot that is current at its creation alive until it ends. Hold
  // it only for the sends of one message: while readers overlap without pause, replaced
  // snapshots cannot be freed.
  class TReader {
   public:
    explicit TReader(const TMidiThruLists& lists);
    ~TReader();
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    // The output aliases for that input entry; an empty list for an index without one.
    const TMidiAliasList& For(int32_t portIndex) const;

   private:
    const TMidiThruLists& lists_;
    const std::vector<TMidiAliasList>* snapshot_;
  };

 private:
  using TSnapshot = std::vector<TMidiAliasList>;

  std::unique_ptr<TSnapshot> current_;  // owned here; readers see it through published_
  std::atomic<const TSnapshot*> published_{nullptr};
  mutable std::atomic<int> readers_{0};
  std::vector<std::unique_ptr<TSnapshot>> retired_;
};

}  // namespace korvane
