/*
 * Carries an action's text as one opaque string that is loaded, copied and shown without being
 * parsed.
 */
#include "engine/unknown_action.h"

namespace korvane {

void TTransUnknownAction::Assign(const TTransAction& source) {
  // A source of any other type leaves Text as it was.
  if (auto* unknown = dynamic_cast<const TTransUnknownAction*>(&source)) Text = unknown->Text;
}

std::unique_ptr<TTransAction> TTransUnknownAction::Clone() const {
  auto copy = std::make_unique<TTransUnknownAction>(IsIncoming);
  copy->Text = Text;
  return copy;
}

size_t TTransUnknownAction::LoadFromString(std::string_view text) {
  Text.assign(text);
  // Reporting the full length marks everything as consumed.
  return text.size();
}

std::string TTransUnknownAction::GetDescription() const {
  if (Text.empty()) return "unknown empty action";
  return "Unknown Action: " + Text;
}

std::string TTransUnknownAction::GetShortDescription() const {
  if (Text.empty()) return "unknown empty action";
  // A text shorter than four characters is shown whole.
  return "Unknown Action: " + Text.substr(0, 4);
}

}  // namespace korvane
