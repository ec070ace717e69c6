/*
 * Loads a project in two stages. ReadProject parses the INI sections into a TParsedProject whose
 * presets are not in the project yet; Load then swaps the result in under the project lock. An
 * exception in the first stage goes to the error callback and ends the parsing, but the second
 * stage still runs with what was read by then. Files with a version hold numbered preset sections,
 * while legacy files have their sections taken as presets by name.
 */
#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "base/text_helpers.h"
#include "engine/ini_file.h"
#include "engine/preset_handler.h"
#include "engine/project_file_keys.h"
#include "engine/project_lock.h"
#include "midi/midi_router.h"

namespace korvane {

namespace {

constexpr std::string_view kProductName = "Velk's Korvane";

// What a file holds, read off to the side: nothing of it is reachable from a walk until it is
// published, so reading and parsing need no project lock.
struct TParsedProperties {
  std::string Author;
  std::string AuthorContact;
  std::string Comments;
  // Unset when the file lacks the key; ApplyProperties then doesn't touch the project's list.
  std::optional<TMidiAliasList> DefaultInPorts;
  std::optional<TMidiAliasList> DefaultOutPorts;
};

struct TParsedProject {
  // Unset for a merge, and when parsing failed before the properties were complete.
  std::optional<TParsedProperties> Properties;
  bool HasRoutes = false;
  std::vector<std::shared_ptr<TTransList>> Presets;
};

// Files without a usable version (legacy preset files) count as -1.
int ReadVersion(const TIniFile& ini) {
  const std::optional<std::string> text = ini.ReadString(kProjectSection, "Version");
  if (!text) return -1;
  // Text that is no decimal number ends up as -1 like a negative one, so callers need only test
  // `version < 0`.
  const int version = ParseDecimal<int>(*text).value_or(-1);
  return version < 0 ? -1 : version;
}

// A missing section or key reads as empty text. A damaged port list raises EReadError instead,
// which ends the load before the first preset is read.
TParsedProperties ReadProperties(const TIniFile& ini) {
  const TIniSection* section = ini.FindSection(kProjectSection);
  auto text = [section](std::string_view key) {
    const std::string* value = section != nullptr ? section->Find(key) : nullptr;
    return value != nullptr ? *value : std::string();
  };
  TParsedProperties properties{text("Author"), text("AuthorContact"), Unescape(text("Comments")),
                               std::nullopt, std::nullopt};
  if (const std::string* ports = section ? section->Find(kDefaultInPortsKey) : nullptr)
    properties.DefaultInPorts = ReadPortList(*ports, kAliasMidiIn);
  if (const std::string* ports = section ? section->Find(kDefaultOutPortsKey) : nullptr)
    properties.DefaultOutPorts = ReadPortList(*ports, kAliasMidiOut);
  return properties;
}

void ApplyProperties(TPresetHandler& project, const TParsedProperties& properties,
                     const std::string& fileName) {
  project.SetAuthor(properties.Author);
  project.SetAuthorContact(properties.AuthorContact);
  project.SetComments(properties.Comments);
  if (properties.DefaultInPorts) project.SetDefaultInPorts(*properties.DefaultInPorts);
  if (properties.DefaultOutPorts) project.SetDefaultOutPorts(*properties.DefaultOutPorts);
  project.SetFileName(fileName);
}

// A preset that cannot be read is left out, and its error ends the load.
void ReadPreset(TPresetHandler& project, TParsedProject& parsed, const TIniSection& section,
                int version, const std::string* legacyName, const TErrorCallback& onError) {
  std::shared_ptr<TTransList> preset = project.MakeUnpublishedPreset();
  // Legacy presets are named after their section, whatever their Name key says.
  if (legacyName != nullptr) preset->SetName(*legacyName);
  preset->Load(section, version, onError);
  // Loading may have replaced the name set above, so it is set again.
  if (legacyName != nullptr) preset->SetName(*legacyName);
  parsed.Presets.push_back(std::move(preset));
}

void ReadProject(TPresetHandler& project, TParsedProject& parsed, const TIniFile& ini, bool merge,
                 const TErrorCallback& onError) {
  const int version = ReadVersion(ini);
  // Checked before anything else is read: versions 0 to 2 and the legacy -1 pass.
  if (version > kProjectFileVersion) {
    throw EReadError("This project file is incompatible with this version of " +
                     std::string(kProductName) +
                     ". \r\nPlease update to be able to use this project file.");
  }
  // A merge leaves the project its own author, contact, comments, default ports and file name.
  if (!merge) parsed.Properties = ReadProperties(ini);

  int presetSections = 0;
  std::vector<const TIniSection*> legacyPresets;
  for (size_t i = 0; i < ini.SectionCount(); ++i) {
    const TIniSection& section = ini.Section(i);
    // Only the number of these sections is taken here. The loop below looks each one up by its
    // index, so the presets come out in index order even when the file lists them differently.
    if (version >= 0 && section.Name().starts_with(kPresetSectionPrefix)) ++presetSections;
    if (SameText(section.Name(), kRoutesSection)) {
      parsed.HasRoutes = true;
    } else if (version < 0) {
      // In a legacy file each section except the routes becomes a preset. The pointers refer into
      // `ini`, which must stay unchanged until they are used below.
      legacyPresets.push_back(&section);
    }
  }

  if (version >= 0) {
    // Presets are numbered without gaps: a missing section reads as an empty preset.
    const TIniSection noSection{std::string()};
    for (int n = 0; n < presetSections; ++n) {
      const TIniSection* section = ini.FindSection(IndexedKey(kPresetSectionPrefix, n));
      ReadPreset(project, parsed, section != nullptr ? *section : noSection, version, nullptr,
                 onError);
    }
    return;
  }
  for (const TIniSection* section : legacyPresets)
    ReadPreset(project, parsed, *section, version, &section->Name(), onError);
  if (!merge) {
    // Compares bytes, so "Zoo" comes before "bass"; equal names keep the file's order. A merge
    // skips this block: its presets stay in file order and none is activated here.
    std::stable_sort(
        parsed.Presets.begin(), parsed.Presets.end(),
        [](const auto& a, const auto& b) { return a->DisplayName() < b->DisplayName(); });
    if (!parsed.Presets.empty()) parsed.Presets.front()->SetActive(true);
  }
}

}  // namespace

bool TPresetHandler::LoadFromFile(const std::string& fileName, bool startAfterLoad, bool merge,
                                  const TErrorCallback& onError) {
  std::error_code error;
  // With the error code overload a path that can't be examined counts as no file instead of
  // raising a filesystem error. This check and FromFile both run before Load, so a failure in
  // either leaves the project as it was.
  if (!std::filesystem::is_regular_file(fileName, error))
    throw EFileError("Error: Cannot load file: " + fileName);
  return Load(TIniFile::FromFile(fileName), fileName, startAfterLoad, merge, onError);
}

bool TPresetHandler::Load(const TIniFile& ini, const std::string& fileName, bool startAfterLoad,
                          bool merge, const TErrorCallback& onError) {
  // Holds back the notifications until EndUpdate, so listeners don't run while the project is half
  // replaced.
  BeginUpdate();
  if (!merge) timerNames_.clear();
  TParsedProject parsed;
  bool complete = false;
  try {
    ReadProject(*this, parsed, ini, merge, onError);
    complete = true;
  } catch (const std::exception& error) {
    if (onError) onError(error.what());
  }
  // The walks see the old project until here and the new one from here: one short hold of
  // the project lock, and the replaced presets are destroyed after it.
  std::vector<std::shared_ptr<TTransList>> replaced;
  {
    TProjectLockGuard lock(*this);
    // Keeps presets that arrive already active from raising OnPresetActivation now; Start raises
    // it for them later, if it is wanted.
    Loading = true;
    // The old presets must leave before Publish appends, so that the new ones start at index 0. In
    // a merge they stay, and the new ones follow them.
    if (!merge) replaced = DetachAll();
    if (parsed.Properties) ApplyProperties(*this, *parsed.Properties, fileName);
    if (parsed.HasRoutes) TMidiRouter::Instance().LoadRoutes(ini);
    Publish(std::move(parsed.Presets));
    Loading = false;
  }
  // Gives up the references held here; a preset shared with a queued execution lives on until that
  // lets go of it too.
  replaced.clear();
  EndUpdate();
  // Runs after an incomplete load as well, with the presets that could be read.
  if (startAfterLoad) Start();
  return complete;
}

}  // namespace korvane
