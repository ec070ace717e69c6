#include <exception>
#include <filesystem>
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

// For the length of a load: the project lock held, notifications held back and no activation
// events; released in this order, so the held-back notifications come after the lock.
class TLoadScope {
 public:
  explicit TLoadScope(TPresetHandler& project) : project_(project), lock_(project) {
    project_.BeginUpdate();
    project_.Loading = true;
  }
  ~TLoadScope() {
    lock_.reset();
    project_.EndUpdate();
    project_.Loading = false;
  }
  TLoadScope(const TLoadScope&) = delete;
  TLoadScope& operator=(const TLoadScope&) = delete;

 private:
  TPresetHandler& project_;
  std::optional<TProjectLockGuard> lock_;
};

// Files without a usable version (legacy preset files) count as -1.
int ReadVersion(const TIniFile& ini) {
  const std::optional<std::string> text = ini.ReadString(kProjectSection, "Version");
  if (!text) return -1;
  const int version = ParseDecimal<int>(*text).value_or(-1);
  return version < 0 ? -1 : version;
}

void ReadProperties(TPresetHandler& project, const TIniFile& ini, const std::string& fileName) {
  const TIniSection* section = ini.FindSection(kProjectSection);
  auto text = [section](std::string_view key) {
    const std::string* value = section != nullptr ? section->Find(key) : nullptr;
    return value != nullptr ? *value : std::string();
  };
  project.SetAuthor(text("Author"));
  project.SetAuthorContact(text("AuthorContact"));
  project.SetComments(Unescape(text("Comments")));
  if (const std::string* ports = section ? section->Find(kDefaultInPortsKey) : nullptr)
    project.SetDefaultInPorts(ReadPortList(*ports, kAliasMidiIn));
  if (const std::string* ports = section ? section->Find(kDefaultOutPortsKey) : nullptr)
    project.SetDefaultOutPorts(ReadPortList(*ports, kAliasMidiOut));
  project.SetFileName(fileName);
}

// A preset that cannot be read is removed again, and its error ends the load.
void ReadPreset(TPresetHandler& project, const TIniSection& section, int version,
                const std::string* legacyName, const TErrorCallback& onError) {
  TTransList& preset = project.NewPreset();
  // Legacy presets are named after their section, whatever their Name key says.
  if (legacyName != nullptr) preset.SetName(*legacyName);
  try {
    preset.Load(section, version, onError);
  } catch (...) {
    project.DeletePreset(project.IndexOf(&preset));
    throw;
  }
  if (legacyName != nullptr) preset.SetName(*legacyName);
}

void ReadProject(TPresetHandler& project, const TIniFile& ini, const std::string& fileName,
                 bool merge, const TErrorCallback& onError) {
  const int version = ReadVersion(ini);
  if (version > kProjectFileVersion) {
    throw EReadError("This project file is incompatible with this version of " +
                     std::string(kProductName) +
                     ". \r\nPlease update to be able to use this project file.");
  }
  if (!merge) ReadProperties(project, ini, fileName);

  int presetSections = 0;
  std::vector<const TIniSection*> legacyPresets;
  for (size_t i = 0; i < ini.SectionCount(); ++i) {
    const TIniSection& section = ini.Section(i);
    if (version >= 0 && section.Name().starts_with(kPresetSectionPrefix)) ++presetSections;
    if (SameText(section.Name(), kRoutesSection)) {
      TMidiRouter::Instance().LoadRoutes(ini);
    } else if (version < 0) {
      legacyPresets.push_back(&section);
    }
  }

  if (version >= 0) {
    // Presets are numbered without gaps: a missing section reads as an empty preset.
    const TIniSection noSection{std::string()};
    for (int n = 0; n < presetSections; ++n) {
      const TIniSection* section = ini.FindSection(IndexedKey(kPresetSectionPrefix, n));
      ReadPreset(project, section != nullptr ? *section : noSection, version, nullptr, onError);
    }
    return;
  }
  for (const TIniSection* section : legacyPresets)
    ReadPreset(project, *section, version, &section->Name(), onError);
  if (!merge) {
    project.SortPresets();
    if (project.Count() > 0) project.Get(0)->SetActive(true);
  }
}

}  // namespace

bool TPresetHandler::LoadFromFile(const std::string& fileName, bool startAfterLoad, bool merge,
                                  const TErrorCallback& onError) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error))
    throw EFileError("Error: Cannot load file: " + fileName);
  return Load(TIniFile::FromFile(fileName), fileName, startAfterLoad, merge, onError);
}

bool TPresetHandler::Load(const TIniFile& ini, const std::string& fileName, bool startAfterLoad,
                          bool merge, const TErrorCallback& onError) {
  bool complete = false;
  {
    TLoadScope scope(*this);
    if (!merge) Clear();
    try {
      ReadProject(*this, ini, fileName, merge, onError);
      complete = true;
    } catch (const std::exception& error) {
      if (onError) onError(error.what());
    }
  }
  if (startAfterLoad) Start();
  return complete;
}

}  // namespace korvane
