#include "platform/desktop_entry.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/file_replace.h"

namespace korvane {

namespace {

// Characters for which an Exec argument must be quoted.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters escaped with a backslash inside a quoted Exec argument.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// The escapes of every string value, applied after the Exec quoting.
std::string EscapeValue(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == ' ' && i == 0) {
      out += "\\s";
    } else {
      out += c;
    }
  }
  return out;
}

std::string QuoteExecArgument(std::string_view argument) {
  const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
  std::string out;
  if (quote) out += '"';
  for (char c : argument) {
    if (quote && kEscapedInQuotes.find(c) != std::string_view::npos) out += '\\';
    // A "%" alone would start a field code.
    if (c == '%') out += '%';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

}  // namespace

std::string DesktopExecLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += QuoteExecArgument(argument);
  }
  return line;
}

void WriteDesktopEntry(const std::string& folder, const std::string& fileName,
                       const std::string& name, const std::vector<std::string>& execArguments,
                       const std::string& workingDirectory) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::error_code ignored;
  if (error || !std::filesystem::is_directory(folder, ignored)) {
    throw EDesktopEntryError(EDesktopEntryError::TStep::Folder,
                             "Cannot open or create the folder \"" + folder +
                                 "\": " + (error ? error.message() : "not a folder"));
  }
  std::string content = "[Desktop Entry]\nType=Application\nName=" + EscapeValue(name) +
                        "\nExec=" + EscapeValue(DesktopExecLine(execArguments)) + "\n";
  if (!workingDirectory.empty()) content += "Path=" + EscapeValue(workingDirectory) + "\n";
  try {
    ReplaceFileContent((std::filesystem::path(folder) / fileName).string(), content);
  } catch (const std::system_error& e) {
    throw EDesktopEntryError(EDesktopEntryError::TStep::Entry, e.what());
  }
}

}  // namespace korvane
