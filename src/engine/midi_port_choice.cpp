/*
 * Resolves which MIDI port list applies to an action. ChooseWalkPorts gathers the candidates for
 * one direction and ChoosePorts picks among them; the returned pointer refers to one of those
 * lists, so it lasts only as long as the list's holder.
 */
#include "engine/midi_port_choice.h"

#include "engine/preset_handler.h"
#include "engine/trans_list.h"
#include "engine/translate_params.h"
#include "midi/midi_alias.h"

namespace korvane {

const TMidiAliasList* ChoosePorts(const TMidiAliasList* own, const TMidiAliasList* presetDefaults,
                                  const TMidiAliasList* projectDefaults) {
  for (const TMidiAliasList* list : {own, presetDefaults, projectDefaults}) {
    if (list != nullptr && !list->Empty()) return list;
  }
  return nullptr;
}

const TMidiAliasList* ChooseWalkPorts(const TMidiAliasList& own, const TTransList* preset,
                                      const TGlobalTranslateParams* context, bool incoming) {
  const TPresetHandler* project = nullptr;
  if (preset != nullptr) project = preset->Project;
  // The context's project stands in when there is no preset or the preset has no project.
  if (project == nullptr && context != nullptr) project = context->Project;
  auto defaults = [incoming](const auto* holder) -> const TMidiAliasList* {
    if (holder == nullptr) return nullptr;
    return incoming ? &holder->DefaultInPorts : &holder->DefaultOutPorts;
  };
  return ChoosePorts(&own, defaults(preset), defaults(project));
}

}  // namespace korvane
