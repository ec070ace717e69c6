/*
 * Erases the CR in front of an LF; a lone CR stays.
 */
#include "app/terminal_text.h"

namespace korvane {

std::string TerminalText(std::string text) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
    text.erase(at, 1);
  return text;
}

}  // namespace korvane
