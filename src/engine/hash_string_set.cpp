/*
 * Gives names process-wide ids regardless of ASCII case. Hash and comparison both ignore case, so
 * a view in whatever casing finds the stored upper-case key without building a string.
 */
#include "engine/hash_string_set.h"

#include <atomic>

#include "base/text_helpers.h"

namespace korvane {

namespace {

std::atomic<int32_t> gNextId{1};

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

size_t THashStringSet::TUpperHash::operator()(std::string_view name) const {
  size_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : name) {
    hash ^= static_cast<unsigned char>(Upper(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

bool THashStringSet::TUpperEqual::operator()(std::string_view a, std::string_view b) const {
  return SameText(a, b);
}

int32_t THashStringSet::Lookup(std::string_view name, bool create) {
  std::lock_guard lock(lock_);
  if (auto found = ids_.find(name); found != ids_.end()) return found->second;
  if (!create) return 0;
  std::string upper(name);
  for (char& c : upper)
    c = Upper(c);
  // Sets have separate locks but share this counter, hence the atomic; relaxed order is enough
  // because only uniqueness matters.
  const int32_t id = gNextId.fetch_add(1, std::memory_order_relaxed);
  ids_.emplace(std::move(upper), id);
  return id;
}

}  // namespace korvane
