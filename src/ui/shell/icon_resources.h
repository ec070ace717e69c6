#pragma once

#include <QIcon>

namespace korvane {

// Makes the icons of the program's resources available; once, after the QApplication.
void InitUiResources();

// The program's icon.
QIcon ProgramIcon();

}  // namespace korvane
