/*
 * Keeps all values in one flat map whose key is built from the section and key names in lower
 * case, so each operation is a single map access that ignores case.
 */
#include "base/section_store.h"

#include <cctype>

namespace korvane {

std::string TMemorySectionStore::Id(std::string_view section, std::string_view key) {
  std::string id;
  id.reserve(section.size() + key.size() + 1);
  // std::tolower is undefined for negative values, hence the cast of each character to unsigned
  // char first.
  for (char c : section)
    id.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  // The zero byte keeps pairs such as "ab" + "c" and "a" + "bc" from sharing one map key.
  id.push_back('\0');
  for (char c : key)
    id.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return id;
}

std::optional<std::string> TMemorySectionStore::ReadString(std::string_view section,
                                                           std::string_view key) const {
  auto it = values_.find(Id(section, key));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void TMemorySectionStore::WriteString(std::string_view section, std::string_view key,
                                      std::string_view value) {
  values_[Id(section, key)] = std::string(value);
}

bool TMemorySectionStore::ValueExists(std::string_view section, std::string_view key) const {
  return values_.count(Id(section, key)) != 0;
}

void TMemorySectionStore::DeleteKey(std::string_view section, std::string_view key) {
  values_.erase(Id(section, key));
}

}  // namespace korvane
