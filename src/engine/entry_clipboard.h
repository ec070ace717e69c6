#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/trans_msg.h"

namespace korvane {

class TTransList;

// The name under which translator entries are kept on the clipboard, beside plain text.
inline constexpr std::string_view kTranslatorClipboardFormat = "Velk's KV/Translator";
// The same as a MIME type, for clipboards that name formats that way.
inline constexpr std::string_view kTranslatorClipboardMimeType =
    "application/x-velks-kv-translator";

// What Copy puts on the clipboard.
struct TEntryClipboard {
  // Four lines per entry ("Name=", "Incoming=", "Outgoing=", "Options=" with the project
  // file's forms), each ending in CR LF: the private format's bytes, without a closing zero.
  std::string MachineText;
  // The readable entry text, headed "Translator %d: %s": the plain text.
  std::string ReadableText;
};

// The entries at `rows` of the preset, in list order; rows out of range are passed over.
TEntryClipboard CopyEntries(const TTransList& preset, std::vector<int> rows);

struct TPastedEntries {
  std::vector<TEntryRef> Entries;
  // Problems met on the way; the entries read despite them are kept.
  std::vector<std::string> Errors;
};

// Reads the private format's bytes (up to a zero byte) as groups of four lines. A group that
// is not an entry is passed over up to the next "Name=" line; fewer than four lines left at
// the end are reported, and what was read before stays.
TPastedEntries ReadEntryClipboard(std::string_view data);

}  // namespace korvane
