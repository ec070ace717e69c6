/*
 * Maps two-character variable names to one flat index range and back, and reads numbers and
 * operands out of text. IndexOfLowerName holds the naming scheme, and VariableName is its inverse,
 * so the two must change together. ReadOperand tries a variable name first and then ReadNumber,
 * and its result can later be turned into a value by Resolve or into text by OperandText. Readers
 * take 1-based positions and report the characters they used, with 0 meaning that nothing was
 * read.
 */
#include "engine/variables.h"

#include <limits>

#include "base/text_helpers.h"

namespace korvane {

namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A local doubles its letter, so "oo" is 0 and "op" is no name. A global has 36 columns per first
// letter, a to z and then 0 to 9: "h3" is 10 + 36 * 1 + 29 = 75. Upper case is not matched here;
// VariableIndex lowers it beforehand.
int IndexOfLowerName(char first, char second) {
  if (first >= 'o' && first <= 'x') return first == second ? first - 'o' : -1;
  if (first < 'g' || first > 'n') return -1;
  int column;
  if (second >= 'a' && second <= 'z') {
    column = second - 'a';
  } else if (second >= '0' && second <= '9') {
    column = 26 + (second - '0');
  } else {
    return -1;
  }
  return kLocalCount + 36 * (first - 'g') + column;
}

}  // namespace

void TGlobals::Clear() {
  // Each value is cleared separately, so a concurrent reader can meet a mix of old values and
  // zeros.
  for (auto& value : values_)
    value.store(0, std::memory_order_relaxed);
}

int VariableIndex(std::string_view name) {
  if (name.size() != 2) return -1;
  return IndexOfLowerName(Lower(name[0]), Lower(name[1]));
}

int VariableIndexAt(std::string_view text, size_t position) {
  if (position < 1 || position + 1 > text.size()) return -1;
  return IndexOfLowerName(text[position - 1], text[position]);
}

std::string VariableName(int index) {
  if (index < 0 || index >= kVariableCount) return {};
  if (index < kLocalCount) return std::string(2, static_cast<char>('o' + index));
  // Index 75 becomes 65 here, which splits into letter 1 ("h") and column 29 ("3").
  int global = index - kLocalCount;
  int column = global % 36;
  char second =
      column < 26 ? static_cast<char>('a' + column) : static_cast<char>('0' + column - 26);
  return {static_cast<char>('g' + global / 36), second};
}

int32_t GetVariable(int index, const TLocals& locals, const TGlobals& globals) {
  if (index >= 0 && index < kLocalCount) return locals[index];
  if (index >= kLocalCount && index < kVariableCount) return globals.Get(index - kLocalCount);
  return 0;
}

void SetVariable(int index, int32_t value, TLocals& locals, TGlobals& globals) {
  if (index >= 0 && index < kLocalCount) {
    locals[index] = value;
  } else if (index >= kLocalCount && index < kVariableCount) {
    globals.Set(index - kLocalCount, value);
  }
}

TNumberRead ReadNumber(std::string_view text, size_t position) {
  if (position < 1) return {};
  size_t i = position - 1;
  const size_t start = i;
  // Reading past the end yields a zero character, so the checks for sign and prefix need no bounds
  // tests.
  auto at = [&](size_t k) { return k < text.size() ? text[k] : '\0'; };

  bool negative = false;
  bool signSeen = false;
  if (at(i) == '+' || at(i) == '-') {
    negative = at(i) == '-';
    signSeen = true;
    ++i;
  }
  bool hex = false;
  size_t prefixStart = i;
  if (at(i) == '$') {
    hex = true;
    ++i;
  } else if (at(i) == '0' && at(i + 1) == 'x') {
    hex = true;
    i += 2;
  }
  if (hex && (at(i) == '+' || at(i) == '-')) {
    // The sign may stand before or after the hex prefix but not both: "-$10" and "$-10" each read
    // as -16, "-$-10" as no number.
    if (signSeen) return {};
    negative = at(i) == '-';
    signSeen = true;
    ++i;
  }

  size_t digitsStart = i;
  uint64_t value = 0;
  bool overflow = false;
  // "-2147483648" is in range: stored rules write the most negative value that way.
  const uint64_t decimalLimit =
      static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
  while (i < text.size()) {
    int digit =
        hex ? HexDigitValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) break;
    if (hex) {
      // Hex keeps the low 32 bits instead of overflowing, so "$1FFFFFFFF" reads as -1.
      value = ((value << 4) | static_cast<uint64_t>(digit)) & 0xFFFFFFFFu;
    } else if (!overflow) {
      // After an overflow further digits are still consumed but no longer added, so value cannot
      // wrap and Used covers the whole number.
      value = value * 10 + static_cast<uint64_t>(digit);
      overflow = value > decimalLimit;
    }
    ++i;
  }
  if (i == digitsStart) {
    // "0x" with nothing usable behind it reads as the number 0 written with one digit.
    bool bareZeroX = hex && !signSeen && text[prefixStart] == '0';
    if (bareZeroX) return {0, prefixStart - start + 1};
    return {};
  }
  int32_t result = overflow ? -1 : static_cast<int32_t>(static_cast<uint32_t>(value));
  // Only a non-negative result is negated. "-2147483648" already became the lowest value in the
  // cast above, and the -1 that stands for a decimal overflow stays -1 under either sign.
  if (negative && result >= 0) result = static_cast<int32_t>(0u - static_cast<uint32_t>(result));
  return {result, i - start};
}

TOperandRead ReadOperand(std::string_view text, size_t position) {
  int index = VariableIndexAt(text, position);
  // Names start with a letter from g to x, which no number does, so trying them first hides no
  // number.
  if (index >= 0) return {{TOperand::kVariable, index}, 2};
  TNumberRead number = ReadNumber(text, position);
  if (number.Used == 0) return {};
  return {{TOperand::kLiteral, number.Value}, number.Used};
}

std::string OperandText(const TOperand& operand) {
  if (operand.Kind == TOperand::kVariable) return VariableName(operand.Value);
  // Literals are written in decimal, so one read from "$10" comes back as "16".
  return std::to_string(operand.Value);
}

int32_t Resolve(const TOperand& operand, const TLocals& locals, const TGlobals& globals) {
  switch (operand.Kind) {
    case TOperand::kLiteral:
      return operand.Value;
    case TOperand::kVariable:
      return GetVariable(operand.Value, locals, globals);
    default:
      return 0;
  }
}

}  // namespace korvane
