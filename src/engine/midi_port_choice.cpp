#include "engine/midi_port_choice.h"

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
  (void)preset;
  (void)context;
  (void)incoming;
  return ChoosePorts(&own, nullptr, nullptr);
}

}  // namespace korvane
