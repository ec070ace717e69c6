/*
 * Renders a translator entry as a heading followed by its options, incoming, rules and outgoing
 * lines. The lines are appended to the caller's vector, so several entries can be added in turn
 * before JoinCrLf makes one text of them.
 */
#include "engine/readable_entry_text.h"

#include "engine/list_rows.h"
#include "engine/rule_text.h"
#include "engine/trans_msg.h"

namespace korvane {

namespace {

std::string OrNone(std::string description) {
  return description.empty() ? "(none)" : description;
}

// A disabled entry with Stop set that passes MIDI through gives "disabled, stop=true, thru"; the
// stop part is written in either state.
std::string ReadableOptions(const TTransMsg& entry) {
  std::string text = entry.Active ? "" : "disabled, ";
  text += entry.Stop ? "stop=true" : "stop=false";
  if (PassesMidiThru(entry)) text += ", thru";
  return text;
}

}  // namespace

std::string EntryHeading(int entryPosition, const std::string& name) {
  return "Translator " + std::to_string(entryPosition) + ": " + name;
}

std::string EntryHeading(int presetPosition, int entryPosition, const std::string& name) {
  return "Translator " + std::to_string(presetPosition) + "." + std::to_string(entryPosition) +
         ": " + name;
}

void AppendReadableEntry(std::vector<std::string>& lines, const std::string& heading,
                         const TTransMsg& entry) {
  // In a preset export the title is already there, so even the first entry gets the empty line.
  if (!lines.empty()) lines.emplace_back();
  lines.push_back(heading);
  lines.push_back("Options: " + ReadableOptions(entry));
  lines.push_back("Incoming: " + OrNone(entry.GetIncomingDescription()));
  if (entry.HasRules()) RulesToLines(*entry.Rules, lines, true);
  lines.push_back("Outgoing: " + OrNone(entry.GetOutgoingDescription()));
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace korvane
