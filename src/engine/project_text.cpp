/*
 * Builds the readable exports by collecting lines in a vector and joining them at the end. Both
 * exports use AppendPreset, so a preset's block has the same form alone or inside a project. Parts
 * that are empty, such as port lists or comments, add no line.
 */
#include "engine/project_text.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/text_helpers.h"
#include "engine/preset_handler.h"
#include "engine/readable_entry_text.h"
#include "engine/trans_list.h"

namespace korvane {

namespace {

void AppendPorts(std::vector<std::string>& lines, std::string_view label,
                 const TMidiAliasList& ports) {
  if (!ports.Empty()) lines.push_back(std::string(label) + ports.AliasNamesText());
}

void AppendPreset(std::vector<std::string>& lines, const TTransList& preset, int position) {
  lines.push_back("Preset " + std::to_string(position) + ": " + preset.DisplayName());
  AppendPorts(lines, " Default MIDI IN ports:  ", preset.DefaultInPorts);
  AppendPorts(lines, " Default MIDI OUT ports:  ", preset.DefaultOutPorts);
  // Must cover the whole loop: CountLocked and GetLocked rely on it, and `entry` refers into the
  // preset's list. Positions count from 0, so the third entry of the first preset is headed
  // "Translator 0.2: ".
  TTransListGuard guard(preset, false);
  for (int i = 0; i < preset.CountLocked(); ++i) {
    const TTransMsg& entry = *preset.GetLocked(i);
    AppendReadableEntry(lines, EntryHeading(position, i, entry.Name), entry);
  }
}

void AppendComments(std::vector<std::string>& lines, std::string_view comments) {
  comments = Trim(comments);
  if (comments.empty()) return;
  if (comments.find_first_of("\r\n") == std::string_view::npos) {
    lines.push_back(" Comments: " + std::string(comments));
    return;
  }
  lines.emplace_back(" Comments:");
  // Added as a single element: line breaks inside the comments stay as they are, and JoinCrLf adds
  // CR LF only after the whole text. The empty element that follows sets the block off from the
  // next lines.
  lines.emplace_back(comments);
  lines.emplace_back();
}

}  // namespace

std::string PresetAsText(const TPresetHandler& project, int position) {
  const TTransList* preset = project.Get(position);
  if (preset == nullptr) return {};
  std::vector<std::string> lines;
  AppendPreset(lines, *preset, position);
  return JoinCrLf(lines);
}

std::string ProjectAsText(const TPresetHandler& project) {
  std::vector<std::string> lines;
  // Only the last extension goes: "songs/live.set.ini" gives "live.set". An empty FileName leaves
  // just the label.
  lines.push_back("Project: " + std::filesystem::path(project.FileName).stem().string());
  if (!project.Author.empty()) lines.push_back(" Author:   " + project.Author);
  if (!project.AuthorContact.empty()) lines.push_back(" Contact:  " + project.AuthorContact);
  AppendComments(lines, project.Comments);
  AppendPorts(lines, " Project MIDI IN ports:  ", project.DefaultInPorts);
  AppendPorts(lines, " Project MIDI OUT ports:  ", project.DefaultOutPorts);
  for (int i = 0; i < project.Count(); ++i) {
    lines.emplace_back(61, '_');
    AppendPreset(lines, *project.Get(i), i);
  }
  return JoinCrLf(lines);
}

}  // namespace korvane
