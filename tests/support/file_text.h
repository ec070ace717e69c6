#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace korvane::test {

// The file's bytes; empty when it cannot be read.
inline std::string ReadFileText(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void WriteFileText(const std::string& fileName, const std::string& content) {
  std::ofstream(fileName, std::ios::binary) << content;
}

}  // namespace korvane::test
