#pragma once

#include <string_view>

#include "app/window_placement.h"

namespace korvane {

// Placements that stay with the user whatever settings file the run was given: read from the
// settings key's read path, written straight to its write path. Failures are ignored, as
// placements are.
void RestoreUserPlacement(TPlacementWindow& window, std::string_view section, unsigned flags);
void SaveUserPlacement(const TPlacementWindow& window, std::string_view section, unsigned flags);

// The log window's and the error window's sections; both keep size and position.
inline constexpr std::string_view kLogWindowSection = "LogWindow";
inline constexpr std::string_view kErrorWindowSection = "ErrorWindow";
inline constexpr unsigned kSizeAndPosition = kPlaceSize | kPlacePosition;

}  // namespace korvane
