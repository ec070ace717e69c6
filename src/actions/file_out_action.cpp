/*
 * Copies, writes and reads the common text form of the outgoing file actions, a four-character tag
 * and a counted file name, with the tag supplied by the subclass.
 */
#include "actions/file_out_action.h"

#include "base/errors.h"
#include "base/text_helpers.h"

namespace korvane {

void TTransFileOutActionBase::Assign(const TTransAction& source) {
  if (const auto* file = dynamic_cast<const TTransFileOutActionBase*>(&source))
    FileName = file->FileName;
}

std::string TTransFileOutActionBase::SaveToString() const {
  return std::string(GetTag()) + WriteCounted(FileName);
}

size_t TTransFileOutActionBase::LoadFromString(std::string_view text) {
  auto [name, used] = ReadFileName(text);
  // Set only once the read has succeeded, so corrupt text keeps the old name.
  FileName = std::move(name);
  return used;
}

std::pair<std::string, size_t> TTransFileOutActionBase::ReadFileName(std::string_view text) const {
  if (text.size() <= 5 || !StartsWith(text, GetTag(), false)) throw EReadError("corrupt action");
  auto [name, used] = ReadCounted(text, 5);
  // The four tag characters count as used too: a 10-character name field gives 14.
  return {std::move(name), used + 4};
}

}  // namespace korvane
