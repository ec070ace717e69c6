#pragma once

#include <string>

namespace korvane {

class TPresetHandler;

// The readable text exports of a preset and of a whole project, lines ending in CR LF.

// "Preset %d: %s", the preset's default ports when it has some, then each entry headed
// "Translator %d.%d: %s". Empty for a position out of range.
std::string PresetAsText(const TPresetHandler& project, int position);

// "Project: <file name without folder and extension>", the author, contact, comments and
// default ports that are set, then each preset's text after a line of 61 underscores.
std::string ProjectAsText(const TPresetHandler& project);

}  // namespace korvane
