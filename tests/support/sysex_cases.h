#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::test {

// The note on which an entry made by the cases below sends, and its incoming pattern.
inline constexpr uint32_t kSysexNote = 0x604091;  // 91 40 60
inline constexpr const char* kSysexNotePattern = "MID191ppqq";

// Outgoing system exclusive templates and the bytes they must leave as on kSysexNote (pp = 40,
// qq = 60): of two, three and four bytes (up to three used to leave as a lone F0), and two
// messages in one (used to be cut before the inner F7).
struct TSysexCase {
  std::string Outgoing;
  std::vector<uint8_t> Bytes;
};

inline std::vector<TSysexCase> SysexCases() {
  return {
      {"MID1F0F7", {0xF0, 0xF7}},
      {"MID1F0ppF7", {0xF0, 0x40, 0xF7}},
      {"MID1F07DppF7", {0xF0, 0x7D, 0x40, 0xF7}},
      {"MID1F07Dpp01F7F07Dqq02F7", {0xF0, 0x7D, 0x40, 0x01, 0xF7, 0xF0, 0x7D, 0x60, 0x02, 0xF7}},
  };
}

}  // namespace korvane::test
