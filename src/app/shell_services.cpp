#include "app/shell_services.h"

#include "app/message_boxes.h"
#include "app/path_helpers.h"
#include "app/program_identity.h"
#include "platform/shell.h"

namespace korvane {

bool ShowDocument(const std::string& path, TMessageBoxes& boxes) {
  TShell* shell = GetShell();
  if (shell != nullptr && shell->Open(path, "", nullptr)) return true;
  ErrorBox(boxes, "Error showing the following file:\n" + path);
  return false;
}

bool ShowWebPage(const std::string& address, bool inProgramFolder, TMessageBoxes& boxes) {
  if (!inProgramFolder) return ShowDocument(address, boxes);
  return ShowDocument("file://" + WithTrailingSeparator(ProgramFolder()) + address, boxes);
}

}  // namespace korvane
