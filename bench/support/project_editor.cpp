/*
 * Writes a generated project to a temporary file, loads it into the engine, and then changes the
 * loaded project one step at a time. Steps go round in fives on one preset: add, rename, delete,
 * activate, deactivate. Every hundredth step reads the file again instead, which discards the
 * edits made so far. Preset 0 is never edited, so the mapping under test stays in place. The
 * engine is held by reference and must outlive the editor.
 */
#include "support/project_editor.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "engine/trans_engine.h"
#include "engine/trans_list.h"

namespace korvane::bench {

namespace {

constexpr int kPresets = 100;
constexpr int kEntries = 100;

// Preset 0 holds the mapping alone and is active; the others hold entries that match nothing
// the probe sends, so that the walk's own cost stays that of the plain chain.
std::string LargeProjectText(const std::string& mapping) {
  std::string text = "[Project]\r\nVersion=2\r\n";
  for (int p = 0; p < kPresets; ++p) {
    text += "[Preset." + std::to_string(p) + "]\r\nName=Preset " + std::to_string(p) +
            "\r\nActive=" + (p == 0 ? "1" : "0") + "\r\nPresetSwitchIgnore=1\r\n";
    for (int e = 0; e < (p == 0 ? 1 : kEntries); ++e) {
      const std::string n = std::to_string(e);
      // Stays two characters long, so the message text keeps its layout: entry 79 gives 89 and
      // entry 80 starts again at 10.
      const std::string controller = std::to_string(10 + e % 80);
      const bool mapped = p == 0 && e == 0;
      text += "Name" + n + "=entry " + n + "\r\nIncoming" + n + "=" +
              (mapped ? "MID190ppqq" : "MID1B1" + controller + "pp") + "\r\nOutgoing" + n + "=" +
              (mapped ? mapping : "MID1B2" + controller + "pp") + "\r\nOptions" + n +
              "=Actv01Stop00OutO00\r\n";
    }
  }
  return text;
}

}  // namespace

TProjectEditor::TProjectEditor(TTransEngine& engine, const std::string& mapping)
    : engine_(engine),
      file_(std::filesystem::temp_directory_path() /
            ("korvane-bench-" + std::to_string(getpid()) + ".kvpj")) {
  // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the load below opens it.
  std::ofstream(file_, std::ios::binary) << LargeProjectText(mapping);
  if (!engine_.Project().LoadFromFile(file_.string(), true, false, nullptr))
    throw std::runtime_error("the editing project does not load");
}

TProjectEditor::~TProjectEditor() {
  std::error_code ignored;
  // The overload with an error code does not throw on a failed removal; an exception leaving a
  // destructor would end the program.
  std::filesystem::remove(file_, ignored);
}

void TProjectEditor::Step() {
  TPresetHandler& project = engine_.Project();
  ++steps_;
  if (steps_ % 100 == 0) {
    project.LoadFromFile(file_.string(), true, false, nullptr);
    ++loads_;
    return;
  }
  ++edits_;
  // Steps 5 to 9 all give preset 2, steps 10 to 14 preset 3, and the remainder keeps the index
  // within 1 to 99. Loads fall on multiples of 100, thus never between activating a preset and
  // deactivating it.
  TTransList& busy = *project.Get(1 + static_cast<int>((steps_ / 5) % (kPresets - 1)));
  switch (steps_ % 5) {
    case 0: {
      TEntryRef entry = TEntryRef::Make("MID1B150pp", nullptr, "", "MID1B250pp");
      entry->Name = "added " + std::to_string(steps_);
      busy.Add(std::move(entry));
      break;
    }
    case 1:
      if (busy.Count() > 1) {
        // The listed entry is not written to; a renamed copy takes its place.
        TEntryRef renamed = busy.Get(1)->Clone();
        renamed->Name = "renamed " + std::to_string(steps_);
        busy.Replace(1, std::move(renamed));
      }
      break;
    case 2:
      if (busy.Count() > 1) busy.Delete(busy.Count() - 1);
      break;
    case 3:
      // Activated by index, as a preset switch does, and deactivated at the next step.
      project.PresetCommand(5, project.IndexOf(&busy), {});
      break;
    default:
      project.PresetCommand(7, project.IndexOf(&busy), {});
      break;
  }
}

}  // namespace korvane::bench
