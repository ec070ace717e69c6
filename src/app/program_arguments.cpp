/*
 * Keeps the parameters and the close mode together in one static object. IsCloseMode searches once
 * and stores the answer, and SetCloseMode overrides it. SetProgramArguments replaces both, so a
 * close mode switched on before it is lost.
 */
#include "app/program_arguments.h"

#include <algorithm>
#include <optional>

#include "app/command_line_switch.h"

namespace korvane {
namespace {

struct TProgramArguments {
  std::vector<std::string> Arguments;
  std::optional<bool> CloseMode;
};

TProgramArguments& Current() {
  static TProgramArguments arguments;
  return arguments;
}

}  // namespace

const std::vector<std::string>& ProgramArguments() {
  return Current().Arguments;
}

void SetProgramArguments(std::vector<std::string> arguments) {
  Current() = TProgramArguments{std::move(arguments), std::nullopt};
}

bool IsCloseMode() {
  TProgramArguments& current = Current();
  // Empty means not searched yet; a stored false is an answer and is not searched for again.
  if (!current.CloseMode) {
    current.CloseMode = std::ranges::any_of(current.Arguments, [](const std::string& argument) {
      const std::optional<TSwitch> given = ReadSwitch(argument);
      return given && IsSwitchName(given->Name, "close");
    });
  }
  return *current.CloseMode;
}

void SetCloseMode() {
  Current().CloseMode = true;
}

}  // namespace korvane
