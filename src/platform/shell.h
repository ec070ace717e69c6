#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/process_instance.h"

namespace korvane {

// Starts programs and opens documents, folders and URLs the way the desktop's file manager
// would. Main thread.
class TShell {
 public:
  virtual ~TShell() = default;

  virtual bool FileExists(std::string_view path) = 0;

  // `file` is a program (a path, or a name without a folder looked up in PATH), a document, a
  // folder or a URL, not enclosed in quotes; `parameters` is one text that a program gets as
  // its arguments. Returns once the request is under way, without waiting for the program;
  // false when it could not be made, with the reason in `error` when given.
  virtual bool Open(std::string_view file, std::string_view parameters, std::string* error) = 0;

  // Opens a document, folder or URL with the desktop's program for it; never starts the file
  // itself, even when it is marked executable. False as for Open.
  virtual bool OpenDocument(std::string_view file, std::string* error) = 0;
};

// A URL rather than a file: a scheme of two or more characters and a colon ("https://...",
// "mailto:..."); "C:\..." is a file.
inline bool IsUrl(std::string_view text) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (text.empty() || !letter(text[0])) return false;
  size_t i = 1;
  while (i < text.size() && (letter(text[i]) || (text[i] >= '0' && text[i] <= '9') ||
                             text[i] == '+' || text[i] == '-' || text[i] == '.'))
    ++i;
  return i >= 2 && i < text.size() && text[i] == ':';
}

// The process-wide shell that execute file actions use (TProcessInstance).
inline TShell* GetShell() {
  return TProcessInstance<TShell>::Get();
}
inline void SetShell(TShell* shell) {
  TProcessInstance<TShell>::Set(shell);
}

// The desktop's shell of this system.
std::unique_ptr<TShell> CreateSystemShell();

}  // namespace korvane
