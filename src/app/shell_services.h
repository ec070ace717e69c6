#pragma once

#include <string>

namespace korvane {

class TMessageBoxes;

// Opens the file, folder or address with the desktop's program for it, through the shell of
// the platform layer. A failure is shown in an error box, "Error showing the following file:"
// and the path on the next line; false then. Main thread.
bool ShowDocument(const std::string& path, TMessageBoxes& boxes);

// Opens a web page in the user's browser. The desktop's handling of addresses picks the
// browser (xdg-open), so no browser command is looked up here. With `inProgramFolder` the
// page is the file of that name in ProgramFolder, given as a "file://" address. Failures as
// for ShowDocument.
bool ShowWebPage(const std::string& address, bool inProgramFolder, TMessageBoxes& boxes);

// An internet shortcut file (".url", from Windows): the http or https address of its "URL" key
// is opened as a web page, since desktops here cannot open the file itself; a file without
// such an address is shown as a document.
bool ShowInternetShortcut(const std::string& path, TMessageBoxes& boxes);

}  // namespace korvane
