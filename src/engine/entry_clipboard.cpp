/*
 * Copies translators to the clipboard as two texts, one for reading back and one for people, and
 * parses the first form again. Reading works through the lines entry by entry, collecting errors
 * beside the good entries, so one broken translator does not lose the rest.
 */
#include "engine/entry_clipboard.h"

#include <algorithm>

#include "base/text_helpers.h"
#include "engine/readable_entry_text.h"
#include "engine/trans_list.h"

namespace korvane {

namespace {

constexpr std::string_view kNameKey = "Name=";
constexpr size_t kLinesPerEntry = 4;

// Lines end at CR LF, LF or CR; the line break after the last line opens no further line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // In "a\r\nb" the break at 1 is two characters long, so the next line starts at 3.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// Starts after the given line, so a broken entry's own name line is not found again and the reader
// moves on.
size_t NextNameLine(const std::vector<std::string>& lines, size_t after) {
  for (size_t i = after + 1; i < lines.size(); ++i) {
    if (StartsWith(lines[i], kNameKey, false)) return i;
  }
  return lines.size();
}

}  // namespace

TEntryClipboard CopyEntries(const TTransList& preset, std::vector<int> rows) {
  // Entries are copied in list order, whatever the order of selection.
  std::ranges::sort(rows);
  std::vector<std::string> machine;
  std::vector<std::string> readable;
  // Held over the whole loop, as the count and the entries are read through the Locked calls.
  TTransListGuard guard(preset, false);
  for (int row : rows) {
    if (row < 0 || row >= preset.CountLocked()) continue;
    const TTransMsg& entry = *preset.GetLocked(row);
    entry.WriteLines(machine);
    AppendReadableEntry(readable, EntryHeading(row, entry.Name), entry);
  }
  return {JoinCrLf(machine), JoinCrLf(readable)};
}

TPastedEntries ReadEntryClipboard(std::string_view data) {
  // Anything from the first zero byte on is ignored; without one, the whole text is kept.
  data = data.substr(0, data.find('\0'));
  const std::vector<std::string> lines = SplitLines(data);
  TPastedEntries pasted;
  const TErrorCallback collect = [&pasted](const std::string& text) {
    pasted.Errors.push_back(text);
  };
  size_t position = 0;
  while (position < lines.size()) {
    if (lines.size() - position < kLinesPerEntry) {
      pasted.Errors.push_back("The clipboard ends with an incomplete translator (" +
                              std::to_string(lines.size() - position) + " of 4 lines).");
      break;
    }
    TEntryRef entry = TEntryRef::Make();
    // ReadLines advances a copy, so after a failure the search still starts from the entry's first
    // line.
    size_t next = position;
    if (entry->ReadLines(lines, next, collect)) {
      pasted.Entries.push_back(std::move(entry));
      position = next;
    } else {
      position = NextNameLine(lines, position);
    }
  }
  return pasted;
}

}  // namespace korvane
