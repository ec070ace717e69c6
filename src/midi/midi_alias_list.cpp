/*
 * Implements the list operations and the text form of an alias list. Searching compares pointers,
 * not names, so two aliases of equal name count as different. WriteAliasList and ReadAliasList
 * mirror each other: tag, four-digit hex count, counted names. Reading goes through the alias
 * manager, which must exist by then.
 */
#include <algorithm>

#include "base/errors.h"
#include "base/text_helpers.h"
#include "midi/midi_alias.h"

namespace korvane {

namespace {

constexpr std::string_view kListTag = "MIDA";
constexpr size_t kCountWidth = 4;

}  // namespace

bool TMidiAliasList::Contains(const TMidiAlias* alias) const {
  return std::find(items_.begin(), items_.end(), alias) != items_.end();
}

void TMidiAliasList::AddUnique(TMidiAlias* alias) {
  if (!Contains(alias)) Add(alias);
}

void TMidiAliasList::Merge(const TMidiAliasList& other, bool skipPresent) {
  // By index and with the count taken first: `other` may be this list.
  for (size_t i = 0, count = other.items_.size(); i < count; ++i) {
    TMidiAlias* alias = other.items_[i];
    if (skipPresent) {
      AddUnique(alias);
    } else {
      Add(alias);
    }
  }
}

void TMidiAliasList::CopyFrom(const TMidiAliasList* source) {
  if (source == nullptr) {
    Clear();
  } else if (source != this) {
    items_ = source->items_;
  }
}

bool TMidiAliasList::SameSet(const TMidiAliasList& other) const {
  auto within = [](const TMidiAliasList& part, const TMidiAliasList& whole) {
    return std::all_of(part.items_.begin(), part.items_.end(),
                       [&whole](const TMidiAlias* alias) { return whole.Contains(alias); });
  };
  // Containment both ways makes [A, A, B] equal to [B, A], while [A] and [A, B] differ.
  return within(*this, other) && within(other, *this);
}

std::string TMidiAliasList::AliasNamesText() const {
  std::string text;
  for (const TMidiAlias* alias : items_) {
    if (!text.empty()) text += ", ";
    text += alias->Name;
  }
  return text;
}

bool TMidiAliasList::ContainsPort(int32_t portIndex) const {
  return std::any_of(items_.begin(), items_.end(), [portIndex](const TMidiAlias* alias) {
    // An alias that has not been resolved holds -1, so asking for -1 finds it.
    return alias->PortIndex.load(std::memory_order_relaxed) == portIndex;
  });
}

size_t ReadAliasList(TMidiAliasList& list, std::string_view text, size_t position, uint8_t type) {
  // Cleared before the tag check, so a result of 0 also leaves the list empty.
  list.Clear();
  if (position < 1 || position > text.size() ||
      text.substr(position - 1, kListTag.size()) != kListTag) {
    return 0;
  }
  // From position 1 the count is read at 5 and the first name at 9; an empty list returns 8.
  size_t at = position + kListTag.size();
  const int32_t count = ReadHexAt(text, at, kCountWidth);
  if (count < 0) throw EReadError("Wrong string format");
  at += kCountWidth;
  TMidiAliasManager& manager = TMidiAliasManager::Instance();
  for (int32_t i = 0; i < count; ++i) {
    auto [name, used] = ReadCounted(text, at);
    at += used;
    list.Add(manager.FindOrCreateAlias(name, type, true));
  }
  return at - position;
}

void WriteAliasList(const TMidiAliasList& list, uint8_t type, std::string& text) {
  const auto& items = list.Items();
  // Counted with the same filter as the loop below, because the reader takes exactly that many
  // names.
  const auto count = std::count_if(items.begin(), items.end(), [type](const TMidiAlias* alias) {
    return alias->AliasType == type;
  });
  text.assign(kListTag);
  text += HexField(count, static_cast<int>(kCountWidth), static_cast<int>(kCountWidth));
  for (const TMidiAlias* alias : items) {
    if (alias->AliasType == type) text += WriteCounted(alias->Name);
  }
}

}  // namespace korvane
