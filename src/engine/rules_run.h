#pragma once

#include <cstdint>

#include "engine/event_records.h"
#include "engine/step_math.h"

// Running a rules block for one incoming event. Called on MIDI input, timer and dispatcher
// threads: never throws, and allocates nothing while logging is off.
//
// The event's Context supplies the globals and the log. Without a context the rules see
// globals that start at 0 for this call only and are discarded afterwards, and log nothing.
namespace korvane {

enum class TRulesResult : uint8_t {
  kExecuteOutgoing,
  kSkipOutgoing,
  // A division by zero, or the most negative value divided by -1: the whole event ends.
  kAbortEvent,
};

enum class TRuleOutcome : uint8_t {
  kNotSatisfied,
  kSatisfied,
  kAbortEvent,
};

// Tests the rule's condition and, when it holds, performs an assignment.
TRuleOutcome ExecuteRule(const TTransStepMathEntry& rule, TTransEventRec& event);

TRulesResult Run(const TTransStepMath& block, TTransEventRec& event);

}  // namespace korvane
