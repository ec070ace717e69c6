/*
 * Builds a text listing of the non-zero globals, collecting entries in one string that is moved
 * out whenever a row is full.
 */
#include "app/global_variables_dump.h"

#include <utility>

#include "engine/variables.h"

namespace korvane {

std::vector<std::string> GlobalVariablesDump(const TGlobals& globals) {
  std::vector<std::string> lines{"", "List of all global non-zero variables:"};
  std::string pending;
  int count = 0;
  for (int i = 0; i < kGlobalCount; ++i) {
    const int32_t value = globals.Get(i);
    if (value == 0) continue;
    // Globals come after the locals in the numbering of names, hence the offset by kLocalCount.
    pending += VariableName(kLocalCount + i) + "=" + std::to_string(value) + "  ";
    ++count;
    // The first line holds 7, every further one 8.
    if (count % 8 == 7) lines.push_back(std::exchange(pending, {}));
  }
  lines.push_back(pending);
  if (count == 0) lines.emplace_back("(none)");
  return lines;
}

}  // namespace korvane
