/*
 * Implements the checks behind the fuzzers, built on the idea that saved text must be stable. A
 * project is loaded and saved twice and the two saves are compared. An action is read, saved,
 * cloned, then read again from its own saved text. A mismatch comes back as a description for the
 * caller to report, and input that is properly refused counts as no problem.
 */
#include "fuzz_targets.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "actions/action_registration.h"
#include "base/errors.h"
#include "engine/action_registry.h"
#include "engine/ini_file.h"
#include "engine/preset_handler.h"
#include "engine/trans_action.h"
#include "engine/translate_params.h"
#include "midi/aliases_and_routes.h"

namespace korvane::fuzz {

namespace {

// Load the text into a fresh project and save it again.
std::string LoadAndSave(std::string_view text) {
  // A fuzzer program has none of its own; the tests that replay the corpus have theirs.
  std::optional<TAliasesAndRoutes> aliasesAndRoutes;
  // Filled only when no router exists in the process yet. Being declared before the project, it is
  // also destroyed after it.
  if (TProcessInstance<TMidiRouter>::Get() == nullptr) aliasesAndRoutes.emplace();
  TGlobalTranslateParams context;
  TPresetHandler project(context, {});
  project.Load(TIniFile::FromText(text), "fuzz.kvpj", false, false, nullptr);
  TIniFile saved;
  project.Save(saved, nullptr);
  return saved.ToText();
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Returns none both when the action passes and when the reader refuses the text, so a caller
// cannot tell the two apart.
std::optional<std::string> CheckAction(std::string_view text, bool incoming) {
  std::unique_ptr<TTransAction> action = CreateAction(text, incoming);
  if (!action) return "no action class for " + Quoted(text.substr(0, 4));
  size_t used = 0;
  try {
    used = action->LoadFromString(text);
  } catch (const EReadError&) {
    // Arbitrary input is expected to be malformed, and this is the error a reader may raise for
    // it. Other standard exceptions are reported as a problem.
    return std::nullopt;
  } catch (const std::exception& error) {
    return "reading " + Quoted(text) + " raised a non-reader error: " + error.what();
  }
  // Using less than the whole text is fine here, since fuzzed input may have a tail that the
  // action does not read. The action's own saved text must be used completely, as checked further
  // down.
  if (used > text.size()) return "reading " + Quoted(text) + " used more than the text";
  // The descriptions are discarded; the calls are there so that a crash while building them shows
  // up.
  action->GetDescription();
  action->GetShortDescription();
  const std::string saved = action->SaveToString();
  if (action->Clone()->SaveToString() != saved) return "the clone of " + Quoted(saved) + " differs";
  // An action with nothing in it (a keystroke action without keys) may write no text at all.
  if (saved.empty()) return std::nullopt;

  // The class is looked up afresh from the saved text, so this also checks that the text still
  // leads to an action class.
  std::unique_ptr<TTransAction> again = CreateAction(saved, incoming);
  if (!again) return "the saved text " + Quoted(saved) + " has no action class";
  try {
    used = again->LoadFromString(saved);
  } catch (const std::exception& error) {
    return "the saved text " + Quoted(saved) + " does not read: " + error.what();
  }
  if (used != saved.size()) return "the saved text " + Quoted(saved) + " reads only in part";
  if (again->SaveToString() != saved) {
    return "the saved text " + Quoted(saved) + " reads back as " + Quoted(again->SaveToString());
  }
  return std::nullopt;
}

}  // namespace

void Setup() {
  RegisterAllActions();
}

std::optional<std::string> FuzzProjectFile(std::string_view data) {
  // The input itself is not compared, as it may be malformed or laid out differently. The first
  // save brings it into the program's own form, and from then on the text must no longer change.
  const std::string first = LoadAndSave(data);
  const std::string second = LoadAndSave(first);
  if (first == second) return std::nullopt;
  return "saved again differently:\n" + first + "\n--- then ---\n" + second;
}

std::optional<std::string> FuzzActionText(std::string_view tag, std::string_view data) {
  const std::string text = std::string(tag) + std::string(data);
  // The same text is tried in both directions, and the first problem found ends the check.
  for (bool incoming : {true, false}) {
    if (auto problem = CheckAction(text, incoming)) return problem;
  }
  return std::nullopt;
}

std::vector<std::string> ActionTags() {
  return RegisteredActionTags();
}

std::string TagFolderName(std::string_view tag) {
  std::string name(tag);
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

}  // namespace korvane::fuzz
