/*
 * Finds the first page of the help manual and opens it, trying its URL before its plain path. The
 * error box names the same path that was tried, which tells the user where the page was expected.
 */
#include "app/help_overview.h"

#include <filesystem>
#include <vector>

#include "app/message_boxes.h"
#include "app/program_data.h"
#include "base/text_helpers.h"
#include "platform/shell.h"

namespace korvane {

std::string HelpIndexFile(const std::string& programFolder) {
  const std::vector<std::string> folders = ProgramDataFolders(programFolder, "help");
  for (const std::string& folder : folders) {
    const std::filesystem::path index = std::filesystem::path(folder) / "index.html";
    // With an error_code a folder that cannot be read does not throw; it counts as one without the
    // page.
    std::error_code error;
    if (std::filesystem::is_regular_file(index, error)) return index.string();
  }
  // Needs ProgramDataFolders to return at least one folder.
  return (std::filesystem::path(folders.front()) / "index.html").string();
}

std::string FileUrl(const std::string& path) {
  std::string url = "file://";
  for (const char c : path) {
    // Unsigned, so that bytes from 0x80 up do not turn negative.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || byte == '/';
    url += plain ? std::string(1, c) : "%" + HexField(byte, 2, 2);
  }
  return url;
}

void ShowHelpOverview(TShell& shell, TMessageBoxes& boxes, const std::string& programFolder) {
  const std::string file = HelpIndexFile(programFolder);
  if (shell.OpenDocument(FileUrl(file), nullptr) || shell.OpenDocument(file, nullptr)) return;
  ErrorBox(boxes, std::string(kHelpShowError) + "\n" + file);
}

}  // namespace korvane
