#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/trans_action.h"

namespace korvane {

// Base of the outgoing actions that name a file: "<tag>" and the file name as a counted
// string. Always queued and run on the main thread.
class TTransFileOutActionBase : public TTransAction {
 public:
  explicit TTransFileOutActionBase(bool incoming) : TTransAction(incoming) {}

  void Clear() override {}
  void Assign(const TTransAction& source) override;
  std::string SaveToString() const override;
  size_t LoadFromString(std::string_view text) override;
  int GetThreadLevel() const override { return 3; }
  int GetDirections() const override { return kDirectionOutgoing; }
  // The tag that the subclass writes and expects.
  virtual std::string_view GetTag() const = 0;

  std::string FileName;

 protected:
  // The file name behind the tag and the characters used; raises EReadError.
  std::pair<std::string, size_t> ReadFileName(std::string_view text) const;
};

}  // namespace korvane
