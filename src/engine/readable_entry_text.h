#pragma once

#include <string>
#include <vector>

namespace korvane {

class TTransMsg;

// The readable form of translator entries, used by the clipboard's plain text and the text
// exports of presets and projects.

// "Translator %d: %s": the entry's position in its preset and its name.
std::string EntryHeading(int entryPosition, const std::string& name);
// "Translator %d.%d: %s": with the preset's position.
std::string EntryHeading(int presetPosition, int entryPosition, const std::string& name);

// An empty line when `lines` holds some, the heading, "Options: …", "Incoming: …", the rules
// ("Rules: <name>", then each rule indented by two blanks) when there are any, "Outgoing: …".
void AppendReadableEntry(std::vector<std::string>& lines, const std::string& heading,
                         const TTransMsg& entry);

// Each line followed by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

}  // namespace korvane
