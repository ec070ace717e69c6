/*
 * Checks that SendEachSysexPiece cuts a run of bytes after each F7 and hands the pieces on in
 * order until the callback refuses one.
 */
#include "platform/midi_message_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace korvane {
namespace {

using TBytes = std::vector<uint8_t>;

std::vector<TBytes> Pieces(const TBytes& bytes) {
  std::vector<TBytes> pieces;
  SendEachSysexPiece(bytes, [&](std::span<const uint8_t> piece) {
    pieces.emplace_back(piece.begin(), piece.end());
    return true;
  });
  return pieces;
}

TEST(SendEachSysexPiece, SplitsAfterEveryF7AndKeepsEveryByte) {
  struct TCase {
    TBytes bytes;
    std::vector<TBytes> pieces;
  };
  // Bytes after the last F7 still come out as a final piece, as F0 01 does in the third row, and
  // empty input makes no call at all.
  const TCase cases[] = {
      {{0xF0, 0xF7}, {{0xF0, 0xF7}}},
      {{0xF0, 0x7D, 0x41, 0x01, 0xF7, 0xF0, 0x7D, 0x42, 0x02, 0xF7},
       {{0xF0, 0x7D, 0x41, 0x01, 0xF7}, {0xF0, 0x7D, 0x42, 0x02, 0xF7}}},
      {{0xF0, 0x7D, 0x05, 0xF7, 0xF0, 0x01}, {{0xF0, 0x7D, 0x05, 0xF7}, {0xF0, 0x01}}},
      {{0x01, 0x02}, {{0x01, 0x02}}},
      {{}, {}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Pieces(c.bytes), c.pieces);
  }
}

TEST(SendEachSysexPiece, StopsAtTheFirstRefusedPiece) {
  const TBytes twice = {0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7, 0xF0, 0x03, 0xF7};
  std::vector<TBytes> sent;
  const bool all = SendEachSysexPiece(twice, [&](std::span<const uint8_t> piece) {
    sent.emplace_back(piece.begin(), piece.end());
    // True after the first piece and false after the second, so the third is not offered and the
    // whole call gives false.
    return sent.size() < 2;
  });
  EXPECT_FALSE(all);
  EXPECT_EQ(sent.size(), 2u);
}

}  // namespace
}  // namespace korvane
