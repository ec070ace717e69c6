#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/action_kind.h"

namespace korvane {

struct TTransEventRec;
struct TTransExecRec;

// Directions bits of GetDirections.
constexpr int kDirectionIncoming = 1;
constexpr int kDirectionOutgoing = 2;

// Base of every incoming trigger and outgoing action of a translator entry. Each class has a
// text form that begins with its four-character tag; LoadFromString raises EReadError on
// malformed text and returns the number of characters it used.
//
// MatchIncoming and ExecuteOutgoing run on MIDI input, timer, dispatcher and main threads;
// on the first three they must not allocate (except for log text while logging is on), block
// or wait for the main thread.
class TTransAction {
 public:
  explicit TTransAction(bool incoming) : IsIncoming(incoming) {}
  virtual ~TTransAction() = default;
  TTransAction(const TTransAction&) = delete;
  TTransAction& operator=(const TTransAction&) = delete;

  virtual void Clear() = 0;
  virtual void Assign(const TTransAction& source);
  virtual std::unique_ptr<TTransAction> Clone() const = 0;
  virtual std::string SaveToString() const = 0;
  virtual size_t LoadFromString(std::string_view text) = 0;
  virtual std::string GetDescription() const = 0;
  virtual std::string GetShortDescription() const { return GetDescription(); }
  virtual bool MatchIncoming(TTransEventRec& event);
  virtual bool ExecuteOutgoing(TTransExecRec& record);
  virtual int GetKind() const = 0;
  virtual int GetThreadLevel() const = 0;
  virtual int GetDirections() const = 0;

  const bool IsIncoming;
};

}  // namespace korvane
