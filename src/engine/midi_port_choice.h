#pragma once

namespace korvane {

class TGlobalTranslateParams;
class TMidiAliasList;
class TTransList;

// The first of the lists that holds at least one alias; none when every list is empty or
// absent (incoming: any port matches; outgoing: every open output).
const TMidiAliasList* ChoosePorts(const TMidiAliasList* own, const TMidiAliasList* presetDefaults,
                                  const TMidiAliasList* projectDefaults);

// ChoosePorts with the default ports of the direction of the preset being walked and of the
// running project. Reads only; safe on real-time threads.
const TMidiAliasList* ChooseWalkPorts(const TMidiAliasList& own, const TTransList* preset,
                                      const TGlobalTranslateParams* context, bool incoming);

}  // namespace korvane
