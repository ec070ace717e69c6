/*
 * Picks free names for new and duplicated presets and returns the error text for names that are
 * refused. The unnumbered name is tried first, then numbers from 2 up until the project finds no
 * preset of that name. Nothing is reserved, so a name is free only until the preset list changes.
 * The list is read here without taking a lock: call from the main thread or under the project
 * lock.
 */
#include "engine/preset_naming.h"

#include "base/text_helpers.h"
#include "engine/preset_handler.h"

namespace korvane {
namespace {

constexpr std::string_view kNewPresetName = "New Preset";
constexpr std::string_view kCopyOf = "Copy of ";
// Earlier copies numbered beyond this keep their prefix: "Copy of Copy (51) of X".
constexpr int kLastStrippedCopyNumber = 50;

std::string NumberedCopyPrefix(int number) {
  return "Copy (" + std::to_string(number) + ") of ";
}

// Takes off one prefix at most: "Copy of Copy (3) of Bass" leaves "Copy (3) of Bass". The result
// is a view into `name`.
std::string_view WithoutCopyPrefix(std::string_view name) {
  if (StartsWith(name, kCopyOf, false)) return name.substr(kCopyOf.size());
  for (int number = 2; number <= kLastStrippedCopyNumber; ++number) {
    const std::string prefix = NumberedCopyPrefix(number);
    if (StartsWith(name, prefix, false)) return name.substr(prefix.size());
  }
  return name;
}

}  // namespace

std::string NewPresetName(const TPresetHandler& project) {
  std::string name(kNewPresetName);
  for (int number = 2; project.FindPreset(name) >= 0; ++number)
    name = std::string(kNewPresetName) + " " + std::to_string(number);
  return name;
}

// With "Bass" and "Copy of Bass" in the project, copying either one gives "Copy (2) of Bass".
std::string CopyOfPresetName(const TPresetHandler& project, std::string_view sourceName) {
  const std::string_view rest = WithoutCopyPrefix(sourceName);
  std::string name = std::string(kCopyOf) + std::string(rest);
  for (int number = 2; project.FindPreset(name) >= 0; ++number)
    name = NumberedCopyPrefix(number) + std::string(rest);
  return name;
}

std::string PresetNameError(const TPresetHandler& project, std::string_view name, int position) {
  if (SameText(name, kNoPresetName))
    return "You can't name a Preset \"" + std::string(kNoPresetName) + "\".";
  if (name.empty()) return "This is an invalid name for a Preset";
  for (int i = 0; i < project.Count(); ++i) {
    // Skipping `position` lets a preset keep its own name; -1 matches no index, so all are
    // compared.
    if (i != position && project.Get(i)->NameEquals(name))
      return "A Preset with this name already exists !";
  }
  return {};
}

bool PresetNameEditable(std::string_view name) {
  return !SameText(name, kNoPresetName);
}

std::string TranslatorNameError(std::string_view name) {
  return name.empty() ? "This is no valid name." : std::string();
}

}  // namespace korvane
