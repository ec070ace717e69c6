#pragma once

#include <QString>
#include <string_view>

namespace korvane {

// Engine text as the GUI shows it: UTF-8, or Windows-1252 when it is not valid UTF-8 (texts
// of projects made on Windows); CR LF line ends become LF.
QString ShownText(std::string_view bytes);

}  // namespace korvane
