#pragma once

#include <string>
#include <vector>

#include "platform/virtual_bus.h"

namespace korvane {

// The bus ports kept in a file in the settings folder, so that added ports come back at the
// next start. One line per port: kind, owner ID, write-side name and read-side name separated
// by tabs, with backslash, tab and line breaks escaped.

// A missing file is an empty list; lines that do not read as a port are skipped.
std::vector<TVirtualBusPortInfo> LoadVirtualBusPortList(const std::string& fileName);
// Replaces the file as a whole. Raises std::system_error naming the file.
void SaveVirtualBusPortList(const std::string& fileName,
                            const std::vector<TVirtualBusPortInfo>& ports);

}  // namespace korvane
