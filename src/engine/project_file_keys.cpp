/*
 * Converts indexes, flags and port alias lists between memory and the text of project files.
 */
#include "engine/project_file_keys.h"

namespace korvane {

std::string IndexedKey(std::string_view key, int n) {
  return std::string(key) + std::to_string(n);
}

bool ReadFileBool(const std::string* value) {
  if (value == nullptr || value->empty()) return false;
  // Only the first character counts: "Yes" and "10" are true, "0" and "on" are false.
  return std::string_view("1TYty").find(value->front()) != std::string_view::npos;
}

TMidiAliasList ReadPortList(std::string_view text, uint8_t type) {
  TMidiAliasList list;
  ReadAliasList(list, text, 1, type);
  return list;
}

std::string PortListText(const TMidiAliasList& list, uint8_t type) {
  std::string text;
  WriteAliasList(list, type, text);
  return text;
}

}  // namespace korvane
