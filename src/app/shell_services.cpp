/*
 * Opens documents, web pages and internet shortcut files through the desktop's shell. Each
 * function ends in ShowDocument, which makes the one call to the shell and shows the error box.
 */
#include "app/shell_services.h"

#include <optional>

#include "app/message_boxes.h"
#include "app/path_helpers.h"
#include "app/program_identity.h"
#include "base/text_helpers.h"
#include "engine/ini_file.h"
#include "platform/shell.h"

namespace korvane {

bool ShowDocument(const std::string& path, TMessageBoxes& boxes) {
  TShell* shell = GetShell();
  // A document is opened, never run, also when its file is marked executable.
  if (shell != nullptr && shell->OpenDocument(path, nullptr)) return true;
  ErrorBox(boxes, "Error showing the following file:\n" + path);
  return false;
}

bool ShowWebPage(const std::string& address, bool inProgramFolder, TMessageBoxes& boxes) {
  if (!inProgramFolder) return ShowDocument(address, boxes);
  return ShowDocument("file://" + WithTrailingSeparator(ProgramFolder()) + address, boxes);
}

bool ShowInternetShortcut(const std::string& path, TMessageBoxes& boxes) {
  std::optional<std::string> address;
  try {
    address = TIniFile::FromFile(path).ReadString("InternetShortcut", "URL");
  } catch (const EFileError&) {
  }
  // Other kinds of address in the file are not followed; the shortcut itself is opened instead.
  if (address && (StartsWith(*address, "http://", true) || StartsWith(*address, "https://", true)))
    return ShowWebPage(*address, false, boxes);
  return ShowDocument(path, boxes);
}

}  // namespace korvane
