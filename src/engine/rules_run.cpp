/*
 * Runs the rules of a block against the locals of an event and the globals of its context.
 * WithRunContext gathers both, with the log, into a TRunContext; RunIn then steps through the
 * entries. ExecuteIn tests a rule's condition and carries out assignments, while RunIn handles the
 * statements that change the flow by moving its loop index. A failed division ends the run at
 * once; otherwise the result says whether the outgoing action is to be executed.
 */
#include "engine/rules_run.h"

#include <limits>
#include <string_view>
#include <vector>

#include "base/text_helpers.h"
#include "engine/line_buffer.h"
#include "engine/rule_text.h"
#include "engine/translate_params.h"

namespace korvane {

namespace {

constexpr size_t kLogLineSize = 512;
// Limit for one run of a block. Jump counts matching labels, not goto rules, so a goto whose label
// occurs twice uses up two.
constexpr int kMaxJumps = 100000;

using TLogLine = TLineBuffer<kLogLineSize>;

struct TRunContext {
  TLocals& Locals;
  TGlobals& Globals;
  // Users need to test only this pointer: it is null without a context as well as with logging
  // off.
  TGlobalTranslateParams* Log;  // none while logging is off
};

template <typename TBody>
auto WithRunContext(TTransEventRec& event, TBody&& body) {
  if (TGlobalTranslateParams* context = event.Context) {
    TRunContext run{event.Locals, context->Globals, context->IsLogging() ? context : nullptr};
    return body(run);
  }
  // Must outlive the call of body, because run refers to it.
  TGlobals scratch;
  TRunContext run{event.Locals, scratch, nullptr};
  return body(run);
}

auto AppendTo(TLogLine& line) {
  return [&line](std::string_view piece) { line.Append(piece); };
}

bool Satisfied(uint8_t condition, int32_t left, int32_t right) {
  switch (condition) {
    case kConditionLessEqual:
      return left <= right;
    case kConditionEqual:
      return left == right;
    case kConditionNotEqual:
      return left != right;
    case kConditionGreaterEqual:
      return left >= right;
    case kConditionLess:
      return left < right;
    case kConditionGreater:
      return left > right;
    // A rule without a condition counts as satisfied.
    default:
      return true;
  }
}

// Wraps around like two's complement hardware; false for a quotient that does not exist.
bool Compute(uint8_t kind, int32_t a, int32_t b, int32_t& result) {
  // Signed overflow is undefined in C++, so add, subtract and multiply go through unsigned values:
  // 2147483647 + 1 gives -2147483648.
  const auto ua = static_cast<uint32_t>(a);
  const auto ub = static_cast<uint32_t>(b);
  switch (kind) {
    case kRuleAdd:
      result = static_cast<int32_t>(ua + ub);
      return true;
    case kRuleSubtract:
      result = static_cast<int32_t>(ua - ub);
      return true;
    case kRuleMultiply:
      result = static_cast<int32_t>(ua * ub);
      return true;
    case kRuleDivide:
      // The lowest value divided by -1 would be 2147483648, one more than int32_t can hold.
      if (b == 0 || (a == std::numeric_limits<int32_t>::min() && b == -1)) return false;
      result = a / b;
      return true;
    case kRuleOr:
      result = a | b;
      return true;
    case kRuleAnd:
      result = a & b;
      return true;
    case kRuleXor:
      result = a ^ b;
      return true;
    // Plain assignment ends up here: the first operand is the result and the second is ignored.
    default:
      result = a;
      return true;
  }
}

TRuleOutcome ExecuteIn(const TTransStepMathEntry& rule, TRunContext& run) {
  if (rule.HasCondition()) {
    int32_t left = Resolve(rule.Left, run.Locals, run.Globals);
    int32_t right = Resolve(rule.Right, run.Locals, run.Globals);
    if (!Satisfied(rule.Condition, left, right)) return TRuleOutcome::kNotSatisfied;
    if (run.Log != nullptr) {
      TLogLine line;
      line.Append("condition satisfied: ");
      WriteFullRuleText(rule, AppendTo(line));
      run.Log->Log(line.View());
    }
  }
  if (rule.IsAssignment()) {
    int32_t value;
    // Both operands are resolved before the target is written, so "pp=pp+1" works with the old pp.
    if (!Compute(rule.Kind, Resolve(rule.Operand1, run.Locals, run.Globals),
                 Resolve(rule.Operand2, run.Locals, run.Globals), value)) {
      return TRuleOutcome::kAbortEvent;
    }
    if (rule.Target.Kind == TOperand::kVariable) {
      SetVariable(rule.Target.Value, value, run.Locals, run.Globals);
    }
    if (run.Log != nullptr) {
      TLogLine line;
      line.Append("assignment: (");
      WriteFullRuleText(rule, AppendTo(line));
      // Resolving the target again after the store makes the log show its new value.
      line.Appendf(") = %d", Resolve(rule.Target, run.Locals, run.Globals));
      run.Log->Log(line.View());
    }
  }
  return TRuleOutcome::kSatisfied;
}

// Moves `position` to the last label of that name (ignoring case) or to the end; returns
// whether the jump took effect.
bool Jump(const std::vector<TTransStepMathEntry>& rules, std::string_view label, size_t& position,
          int& jumps, TGlobalTranslateParams* log) {
  // The end is the default target, so a goto without a matching label finishes the block. The
  // search does not stop at a match: with the label at 2 and 5, position ends as 5 and jumps grows
  // by 2.
  position = rules.size();
  bool found = false;
  for (size_t k = 0; k < rules.size(); ++k) {
    if (rules[k].Kind != kRuleLabel || !SameText(rules[k].LabelName, label)) continue;
    found = true;
    if (++jumps > kMaxJumps) {
      if (log != nullptr) log->Log("Infinite Loop detected!");
      // An earlier match in this search may already have moved position, so it is set to the end
      // again.
      position = rules.size();
      return false;
    }
    position = k;
  }
  if (!found && log != nullptr) {
    TLogLine line;
    line.Append("Error: Cannot find jump destination: \"").Append(label).Append("\"");
    log->Log(line.View());
  }
  return found;
}

TRulesResult RunIn(const TTransStepMath& block, TRunContext& run) {
  const std::vector<TTransStepMathEntry>& rules = block.Entries;
  // Stands unless a kRuleNoExecute rule takes effect, so running off the end, a missing label and
  // the jump limit all lead to the outgoing action.
  TRulesResult result = TRulesResult::kExecuteOutgoing;
  int jumps = 0;
  for (size_t i = 0; i < rules.size(); ++i) {
    const TTransStepMathEntry& rule = rules[i];
    TRuleOutcome outcome = ExecuteIn(rule, run);
    if (outcome == TRuleOutcome::kAbortEvent) return TRulesResult::kAbortEvent;
    if (outcome == TRuleOutcome::kNotSatisfied) continue;
    bool tookEffect = true;
    switch (rule.Kind) {
      case kRuleGoto:
        // Jump writes to the loop index itself. It leaves it on the label, and the loop's ++i goes
        // on to the rule behind it.
        tookEffect = Jump(rules, rule.LabelName, i, jumps, run.Log);
        break;
      case kRuleSkip:
        // The loop's own ++i comes on top: from rule 3 the run continues at 5, or at 6 for
        // kRuleSkip2. Labels count as rules here.
        i += 1;
        break;
      case kRuleSkip2:
        i += 2;
        break;
      case kRuleExecute:
        i = rules.size();
        break;
      case kRuleNoExecute:
        result = TRulesResult::kSkipOutgoing;
        i = rules.size();
        break;
      default:  // assignments and labels
        tookEffect = false;
    }
    // ExecuteIn has already logged rules whose condition held, as well as assignments, so only
    // unconditional flow statements are left to log.
    if (tookEffect && run.Log != nullptr && !rule.HasCondition()) {
      TLogLine line;
      WriteRuleText(rule, AppendTo(line));
      run.Log->Log(line.View());
    }
  }
  return result;
}

}  // namespace

TRuleOutcome ExecuteRule(const TTransStepMathEntry& rule, TTransEventRec& event) {
  // A goto or skip has no effect here; without RunIn there is no index to move, and only the
  // outcome comes back.
  return WithRunContext(event, [&](TRunContext& run) { return ExecuteIn(rule, run); });
}

TRulesResult Run(const TTransStepMath& block, TTransEventRec& event) {
  return WithRunContext(event, [&](TRunContext& run) { return RunIn(block, run); });
}

}  // namespace korvane
