/*
 * Loads and saves the list of bus ports as text, one line for each port: the kind as a digit, then
 * owner id, write name and read name, separated by tabs. Saving escapes tabs, line breaks and
 * backslashes inside the fields, so loading can split at the raw ones and then undo the escapes.
 */
#include "platform/virtual_bus_port_list.h"

#include <fstream>

#include "platform/file_replace.h"

namespace korvane {
namespace {

void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

// The tab-separated fields of a line, unescaped.
std::vector<std::string> Fields(const std::string& line) {
  // Starts with one field, so a line has one field more than it has tabs, and a name left empty at
  // the end still counts.
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      // A character other than t, n or r stands for itself, which is also how a doubled backslash
      // becomes one.
      fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

std::vector<TVirtualBusPortInfo> LoadVirtualBusPortList(const std::string& fileName) {
  std::vector<TVirtualBusPortInfo> ports;
  std::ifstream file(fileName);
  std::string line;
  while (std::getline(file, line)) {
    const auto fields = Fields(line);
    // Lines that do not fit are skipped and the rest still load; a file that cannot be opened
    // gives an empty list.
    if (fields.size() != 4 || fields[0].size() != 1) continue;
    const int kind = fields[0][0] - '0';
    if (kind < 1 || kind > 3) continue;
    ports.push_back({static_cast<TVirtualPortKind>(kind), fields[1], fields[2], fields[3]});
  }
  return ports;
}

void SaveVirtualBusPortList(const std::string& fileName,
                            const std::vector<TVirtualBusPortInfo>& ports) {
  std::string content;
  for (const auto& port : ports) {
    content += static_cast<char>('0' + static_cast<int>(port.Kind));
    for (const std::string* field : {&port.OwnerId, &port.WriteName, &port.ReadName}) {
      content += '\t';
      AppendEscaped(content, *field);
    }
    content += '\n';
  }
  ReplaceFileContent(fileName, content);
}

}  // namespace korvane
