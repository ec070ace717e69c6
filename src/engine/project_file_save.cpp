/*
 * Writes the project's properties, one numbered section per preset and the MIDI routes into an INI
 * object, which SaveToFile then writes to disk. The INI is built completely in memory first, so an
 * exception from Save leaves the file on disk untouched.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text_helpers.h"
#include "engine/ini_file.h"
#include "engine/preset_handler.h"
#include "engine/project_file_keys.h"
#include "midi/midi_router.h"

namespace korvane {

void TPresetHandler::Save(TIniFile& ini, const TErrorCallback& onError) const {
  // Only the main thread changes the project, and it is the one saving: reading needs no lock,
  // and walks go on meanwhile.
  std::vector<std::string> unsaved;
  TIniSection& project = ini.AddSection(kProjectSection);
  project.Write("Version", std::to_string(kProjectFileVersion));
  project.Write("Author", Author);
  project.Write("AuthorContact", AuthorContact);
  project.Write("Comments", Escape(Comments));
  project.Write(kDefaultInPortsKey, PortListText(DefaultInPorts, kAliasMidiIn));
  project.Write(kDefaultOutPortsKey, PortListText(DefaultOutPorts, kAliasMidiOut));
  for (int i = 0; i < Count(); ++i) {
    const TTransList& preset = *Get(i);
    // A negative result marks a preset that wasn't written completely. Its name is kept for the
    // report after the loop, and the remaining presets are still saved.
    if (preset.Save(ini, IndexedKey(kPresetSectionPrefix, i)) < 0)
      unsaved.push_back(preset.DisplayName());
  }
  TMidiRouter::Instance().SaveRoutes(ini);
  if (!onError) return;
  for (const std::string& name : unsaved)
    onError("Error while saving preset \"" + name + "\": it could not be written completely.");
}

void TPresetHandler::SaveToFile(const std::string& fileName, const TErrorCallback& onError) {
  TIniFile ini;
  try {
    Save(ini, onError);
  } catch (const std::invalid_argument& error) {
    throw EFileError("Cannot write file \"" + fileName + "\": " + error.what());
  }
  ini.WriteToFile(fileName);
  // Comes last, so the project takes the new file name only once the write has succeeded.
  SetFileName(fileName);
}

}  // namespace korvane
