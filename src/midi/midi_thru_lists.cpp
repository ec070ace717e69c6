#include "midi/midi_thru_lists.h"

#include "midi/midi_router.h"

namespace korvane {

namespace {

// Set up before main, so that no reader meets a first-use guard.
const TMidiAliasList kNoAliases;

}  // namespace

// All accesses to published_ and readers_ are sequentially consistent. A reader increments
// readers_ before it loads published_; so a reader that still got a replaced snapshot did its
// increment before the store that replaced it, and a later load of readers_ that sees 0
// also sees that reader's decrement, made after its last use of the snapshot.

TMidiThruLists::~TMidiThruLists() = default;

void TMidiThruLists::Rebuild(const TMidiRouter& router, int inputCount) {
  auto snapshot = std::make_unique<TSnapshot>(static_cast<size_t>(inputCount > 0 ? inputCount : 0));
  for (size_t i = 0; i < snapshot->size(); ++i) {
    router.OutAliasesFor(static_cast<int32_t>(i), (*snapshot)[i]);
  }
  published_.store(snapshot.get());
  if (current_) retired_.push_back(std::move(current_));
  current_ = std::move(snapshot);
  Reclaim();
}

void TMidiThruLists::Reclaim() {
  if (!retired_.empty() && readers_.load() == 0) retired_.clear();
}

TMidiThruLists::TReader::TReader(const TMidiThruLists& lists) : lists_(lists) {
  lists_.readers_.fetch_add(1);
  snapshot_ = lists_.published_.load();
}

TMidiThruLists::TReader::~TReader() {
  lists_.readers_.fetch_sub(1);
}

const TMidiAliasList& TMidiThruLists::TReader::For(int32_t portIndex) const {
  if (snapshot_ == nullptr || portIndex < 0 ||
      static_cast<size_t>(portIndex) >= snapshot_->size()) {
    return kNoAliases;
  }
  return (*snapshot_)[static_cast<size_t>(portIndex)];
}

}  // namespace korvane
