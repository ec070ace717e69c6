#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/step_math.h"
#include "engine/trans_action.h"

namespace korvane {

struct TTransEventRec;
struct TTransExecRec;

// Receives the message of a problem met while reading a text form; may be empty.
using TErrorCallback = std::function<void(const std::string&)>;

class TEntryRef;

// A translator entry: one incoming action (the trigger), one outgoing action and the entry's
// options. Entries live on the heap only and are shared through TEntryRef: the preset holds
// one reference, every queued execution another, and the last one to let go destroys it.
//
// The option flags are atomic because walks read them on MIDI, timer and dispatcher threads
// while the GUI may toggle them in place; change anything else only on an entry no walk can
// see yet (editing builds a new entry and replaces the old one).
class TTransMsg {
 public:
  // Options: "Actv01Stop00OutO00" and no extra options.
  explicit TTransMsg(std::string name = {});
  // Builds both actions from their texts (SetActions), then reads a non-empty options text.
  TTransMsg(std::string_view incomingText, const TErrorCallback& onError,
            std::string_view optionsText, std::string_view outgoingText);
  TTransMsg(const TTransMsg&) = delete;
  TTransMsg& operator=(const TTransMsg&) = delete;

  // A new entry with the same name and a copy of everything else.
  TEntryRef Clone() const;
  // Copies options and clones the actions (not the name); none resets the entry.
  void Assign(const TTransMsg* source);

  // Removes the rules and replaces both actions by new ones read from their texts. A text that
  // names no known action but reads as a bare MIDI pattern ("90 40 7F") becomes a MIDI action;
  // anything unreadable, or an action that cannot serve on its side, becomes an unrecognised
  // action keeping the whole text, and the reason goes to the callback.
  void SetActions(std::string_view incomingText, std::string_view outgoingText,
                  const TErrorCallback& onError);

  std::string GetIncomingText() const;
  std::string GetOutgoingText() const;
  std::string GetIncomingDescription() const;
  std::string GetOutgoingDescription() const;
  std::string GetIncomingShortDescription() const;
  std::string GetOutgoingShortDescription() const;

  // The three flags, the rules block when there is at least one rule, then ExtraOptions.
  std::string GetOptionsText() const;
  // Replaces flags and rules by what the text holds. Keys are read up to the first one that
  // cannot be read (a damaged rules block included); from there on the text is kept verbatim
  // in ExtraOptions (and written back by GetOptionsText).
  void ReadOptions(std::string_view text, const TErrorCallback& onError);

  // Nothing worth storing: no action of either side, no rules, no extra options.
  bool IsEmpty() const;
  // An outgoing action that can do something (an unrecognised one cannot).
  bool HasOutgoing() const { return Outgoing && Outgoing->GetKind() != kKindUnknown; }
  bool HasRules() const { return Rules && Rules->Count() > 0; }

  // Active, with an incoming action of the event's kind that accepts the event (binding its
  // variables): the event's PassThru becomes OutputOriginal and the match bit is added to the
  // activity flags. Walk threads; allocates nothing beyond what the action does.
  bool Match(TTransEventRec& event, uint16_t& flags) const;
  // Runs the outgoing action of an active entry and adds its kind's activity bit when it did
  // something. Errors of the action are swallowed.
  void Execute(TTransExecRec& record, uint16_t& flags) const;

  // The four-line form: "Name=", "Incoming=", "Outgoing=", "Options=".
  void WriteLines(std::vector<std::string>& lines) const;
  // Reads the four lines at `position` (any order) and always advances it by four; false, and
  // the entry unchanged, unless all four were found.
  bool ReadLines(const std::vector<std::string>& lines, size_t& position,
                 const TErrorCallback& onError);

  // Any thread; the Release that finds no further reference destroys the entry.
  void AddRef() { RefCount.fetch_add(1, std::memory_order_relaxed); }
  void Release();

  // References beyond the first one.
  std::atomic<int32_t> RefCount{0};
  std::string Name;
  std::unique_ptr<TTransAction> Incoming;
  std::unique_ptr<TTransAction> Outgoing;
  // None when the entry has no rules.
  std::unique_ptr<TTransStepMath> Rules;
  std::atomic<bool> Active{true};
  std::atomic<bool> OutputOriginal{false};
  std::atomic<bool> Stop{false};
  std::string ExtraOptions;
  // How often the entry matched, for the window that lights the entries that did; it polls
  // at its repaint rate. Walk threads add with relaxed order; wraps around. A clone starts at 0.
  mutable std::atomic<uint32_t> MatchCount{0};

 private:
  ~TTransMsg() = default;
  void ResetOptions();
};

// An owning, counted reference to an entry.
class TEntryRef {
 public:
  TEntryRef() = default;
  TEntryRef(std::nullptr_t) {}
  TEntryRef(const TEntryRef& other) : entry_(other.entry_) {
    if (entry_ != nullptr) entry_->AddRef();
  }
  TEntryRef(TEntryRef&& other) noexcept : entry_(std::exchange(other.entry_, nullptr)) {}
  TEntryRef& operator=(TEntryRef other) noexcept {
    std::swap(entry_, other.entry_);
    return *this;
  }
  ~TEntryRef() { reset(); }

  // A new entry; constructor arguments as for TTransMsg.
  template <class... TArgs>
  static TEntryRef Make(TArgs&&... args) {
    return TEntryRef(new TTransMsg(std::forward<TArgs>(args)...));
  }
  // A further reference to an entry that someone already holds.
  static TEntryRef Share(TTransMsg* entry) {
    if (entry != nullptr) entry->AddRef();
    return TEntryRef(entry);
  }

  void reset() {
    if (TTransMsg* entry = std::exchange(entry_, nullptr)) entry->Release();
  }
  TTransMsg* get() const { return entry_; }
  TTransMsg* operator->() const { return entry_; }
  TTransMsg& operator*() const { return *entry_; }
  explicit operator bool() const { return entry_ != nullptr; }

 private:
  explicit TEntryRef(TTransMsg* adopted) : entry_(adopted) {}

  TTransMsg* entry_ = nullptr;
};

}  // namespace korvane
