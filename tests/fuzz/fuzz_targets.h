#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The fuzzed entry points, shared by the libFuzzer programs and the corpus replay test. Each
// returns a description of what went wrong, or none; a crash or a hang is a finding too.
namespace korvane::fuzz {

// Registers every action kind; call before the others.
void Setup();

// Reads the bytes as a project file and saves the project; the saved text read and saved
// again must give the same text.
std::optional<std::string> FuzzProjectFile(std::string_view data);

// Reads `tag` + `data` with the action class registered for `tag`, as incoming and as
// outgoing action; an action that reads must read back its own text (when it writes any) to
// the same text, and a failed read must raise a reader's error.
std::optional<std::string> FuzzActionText(std::string_view tag, std::string_view data);

std::vector<std::string> ActionTags();

// Corpus folders name a tag with its blanks as "_" ("Key " is "Key_").
std::string TagFolderName(std::string_view tag);

}  // namespace korvane::fuzz
