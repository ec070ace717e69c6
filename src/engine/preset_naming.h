#pragma once

#include <string>
#include <string_view>

namespace korvane {

class TPresetHandler;

inline constexpr std::string_view kNewTranslatorName = "New Translator";
// The preset Add and Paste make when the project has none.
inline constexpr std::string_view kUnnamedPresetName = "(unnamed)";
// A name the preset change action reserves for "no preset".
inline constexpr std::string_view kNoPresetName = "[none]";

// "New Preset", else "New Preset N" with the first N from 2 that no preset has (ignoring case).
std::string NewPresetName(const TPresetHandler& project);

// The duplicate's name: "Copy of " plus the source's name without an earlier copy prefix
// ("Copy of ", or "Copy (N) of " with N from 2 to 50); while a preset has that name (ignoring
// case), "Copy (N) of " plus the same rest for N = 2, 3, ...
std::string CopyOfPresetName(const TPresetHandler& project, std::string_view sourceName);

// The error text that refuses `name` for the preset at `position` (-1: a preset still to be
// made); empty when the name will do.
std::string PresetNameError(const TPresetHandler& project, std::string_view name, int position);

// A preset named "[none]" cannot be renamed in place.
bool PresetNameEditable(std::string_view name);

// The error text that refuses a translator's new name; empty when it will do.
std::string TranslatorNameError(std::string_view name);

}  // namespace korvane
