/*
 * Turns presets and translator entries into the texts and check marks of list rows. The functions
 * keep no state and only read the objects given, so rows can be rendered again and compared after
 * a change.
 */
#include "engine/list_rows.h"

#include <algorithm>

#include "base/action_kind.h"
#include "engine/trans_list.h"
#include "engine/trans_msg.h"

namespace korvane {

namespace {

void AppendPart(std::string& text, std::string_view part) {
  if (!text.empty()) text += ", ";
  text += part;
}

}  // namespace

TPresetRow RenderPresetRow(const TTransList& preset, int position) {
  return {preset.Active.load(), preset.DisplayName(), std::to_string(position)};
}

TTranslatorRow RenderTranslatorRow(const TTransMsg& entry, int position, bool friendly) {
  TTranslatorRow row;
  row.Checked = entry.Active;
  row.Texts[kColumnName] = entry.Name;
  row.Texts[kColumnNumber] = std::to_string(position);
  row.Texts[kColumnIncoming] =
      friendly ? entry.GetIncomingShortDescription() : entry.GetIncomingDescription();
  row.Texts[kColumnOutgoing] =
      friendly ? entry.GetOutgoingShortDescription() : entry.GetOutgoingDescription();
  row.Texts[kColumnOptions] = TranslatorOptionsText(entry);
  return row;
}

std::string TranslatorOptionsText(const TTransMsg& entry) {
  std::string text;
  if (entry.Stop) AppendPart(text, "stop");
  if (entry.HasRules()) AppendPart(text, entry.Rules->GetDescription());
  if (PassesMidiThru(entry)) AppendPart(text, "thru");
  return text;
}

bool PassesMidiThru(const TTransMsg& entry) {
  // OutputOriginal counts only with a MIDI trigger; an entry without an incoming action gives
  // false.
  return entry.Incoming && entry.Incoming->GetKind() == kKindMidi && entry.OutputOriginal;
}

TRowRange RenumberedRows(int firstChanged, int rowCount) {
  // With 5 rows, a change at 3 gives 3 to 4, while a change at 5 gives 5 to 4, which Empty reports
  // as no rows. A negative start counts as 0.
  return {std::max(firstChanged, 0), rowCount - 1};
}

}  // namespace korvane
