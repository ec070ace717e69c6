#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/step_math.h"

// Reading rules as the user writes them ("if pp<10 then pp=pp+1").
namespace korvane {

// Fills `rule` from one line; on failure returns false with the reason in rule.ErrorText.
bool ParseRule(std::string_view line, TTransStepMathEntry& rule);

// Appends the rules of the non-blank lines that parse to the block. Each line that does not
// parse adds "Line %d: parse error: %s" to `errors` (when given), counting lines from 1 with
// blank ones; returns whether every line parsed.
bool ParseRules(TTransStepMath& block, std::span<const std::string> lines,
                std::vector<std::string>* errors);

}  // namespace korvane
