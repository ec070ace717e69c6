#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Variables: 10 locals ("oo".."xx", indexes 0..9) per incoming event and 288 globals
// ("ga".."n9", indexes 10..297) per execution context.
namespace korvane {

constexpr int kLocalCount = 10;
constexpr int kGlobalCount = 288;
constexpr int kVariableCount = kLocalCount + kGlobalCount;

using TLocals = std::array<int32_t, kLocalCount>;

// Shared by every thread that processes events, without a lock: each read or write of one
// variable is atomic, a read-compute-write is not.
class TGlobals {
 public:
  int32_t Get(int index) const { return values_[index].load(std::memory_order_relaxed); }
  void Set(int index, int32_t value) { values_[index].store(value, std::memory_order_relaxed); }
  void Clear();

 private:
  std::array<std::atomic<int32_t>, kGlobalCount> values_{};
};

// Index of a two-character name in either case, else -1.
int VariableIndex(std::string_view name);
// The two characters at the 1-based position exactly as they stand (lower case only), else -1.
int VariableIndexAt(std::string_view text, size_t position);
// Name of an index, empty outside 0..297.
std::string VariableName(int index);

// Indexes 0..9 address the locals, 10..297 the globals; others read 0 and write nothing.
int32_t GetVariable(int index, const TLocals& locals, const TGlobals& globals);
void SetVariable(int index, int32_t value, TLocals& locals, TGlobals& globals);

struct TOperand {
  enum : uint8_t { kLiteral = 0, kVariable = 1 };
  uint8_t Kind = kLiteral;
  int32_t Value = 0;  // the number, or the variable index
  bool operator==(const TOperand&) const = default;
};

struct TNumberRead {
  int32_t Value = 0;
  size_t Used = 0;  // 0: no number
};

struct TOperandRead {
  TOperand Operand;
  size_t Used = 0;  // 0: no operand
};

TNumberRead ReadNumber(std::string_view text, size_t position);
TOperandRead ReadOperand(std::string_view text, size_t position);
std::string OperandText(const TOperand& operand);
int32_t Resolve(const TOperand& operand, const TLocals& locals, const TGlobals& globals);

}  // namespace korvane
