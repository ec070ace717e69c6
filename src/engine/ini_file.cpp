/*
 * Parses INI text into sections and pairs held in memory, answers lookups ignoring ASCII case, and
 * writes the text back. The file and each section pair an ordered vector, which fixes the output
 * order, with an index_ from name to position in that vector, so adding or removing an element has
 * to update both. Reading runs from FromFile through FromText, AddSection and AddRead and skips
 * lines it has no use for, while Write first checks that a pair would survive being read back.
 * Edits stay in memory until WriteToFile.
 */
#include "engine/ini_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "base/text_helpers.h"
#include "platform/file_replace.h"

namespace korvane {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// `line` without the blanks around it.
bool ReadsAsSectionHeader(std::string_view line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

bool ReadsAsComment(std::string_view line) {
  return line.starts_with(';');
}

// A pair read back from its line gives the same pair: the reader takes the blanks around a key
// for a hand-written file's, and a line that reads as a comment or a section header as such.
void CheckPair(std::string_view key, std::string_view value) {
  // The joined line is tested, not just the key: key "[a" with value "b]" gives "[a=b]", which
  // would be read as a section header.
  const std::string line = std::string(key) + "=" + std::string(value);
  const std::string_view trimmed = TrimBlanks(line);
  const bool fits = key.find_first_of("=\n") == std::string_view::npos &&
                    value.find('\n') == std::string_view::npos && TrimBlanks(key) == key &&
                    !ReadsAsComment(trimmed) && !ReadsAsSectionHeader(trimmed);
  if (!fits) {
    throw std::invalid_argument("An INI line cannot hold the value of \"" + std::string(key) +
                                "\"");
  }
}

// The writer puts nothing between a key and "=", so blanks there mark a line written by hand
// ("Active = 1"), whose value is read without the blanks around it as other readers do. A
// value the writer wrote keeps its blanks.
std::pair<std::string_view, std::string_view> ReadPair(std::string_view line, size_t equals) {
  const std::string_view key = line.substr(0, equals);
  std::string_view value = line.substr(equals + 1);
  // "Active = 1" has a blank before "=", so the value is "1"; "Active= 1" has none, so the value
  // stays " 1".
  if (!key.empty() && IsBlank(key.back())) value = TrimBlanks(value);
  return {TrimBlanks(key), value};
}

}  // namespace

size_t TFoldedHash::operator()(std::string_view text) const {
  size_t hash = 14695981039346656037ull;
  for (char c : text) {
    // Folding here has to agree with SameText in TFoldedEqual: keys that compare equal must hash
    // alike, or the index would miss them.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return hash;
}

bool TFoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return SameText(a, b);
}

const std::string* TIniSection::Find(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &values_[it->second].second;
}

void TIniSection::Write(std::string_view key, std::string_view value) {
  CheckPair(key, value);
  auto it = index_.find(key);
  if (it == index_.end()) return AddRead(key, value);
  // The key keeps the spelling and position it first had, even when written in another case.
  values_[it->second].second = value;
}

void TIniSection::Delete(std::string_view key) {
  auto it = index_.find(key);
  if (it == index_.end()) return;
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Positions behind the erased pair have moved down by one, so the index is rebuilt. Pointers
  // from Find may no longer be valid after this.
  index_.clear();
  for (size_t i = 0; i < values_.size(); ++i)
    index_.emplace(values_[i].first, i);
}

void TIniSection::AddRead(std::string_view key, std::string_view value) {
  // The size taken before the append is the new pair's position. When the key is present in some
  // casing, emplace changes nothing and the pair is dropped.
  if (!index_.emplace(std::string(key), values_.size()).second) return;
  values_.emplace_back(key, value);
}

TIniFile TIniFile::FromText(std::string_view text) {
  TIniFile ini;
  // Left in place, the mark would stand before the first "[" and that line would not read as a
  // section header.
  if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
  TIniSection* section = nullptr;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line break takes all the remaining text, which also ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view trimmed = TrimBlanks(line);
    if (ReadsAsComment(trimmed)) continue;
    if (ReadsAsSectionHeader(trimmed)) {
      section = &ini.AddSection(trimmed.substr(1, trimmed.size() - 2));
      continue;
    }
    // The first "=" divides the line, so "a=b=c" gives key "a" and value "b=c". The search uses
    // the untrimmed line to keep blanks at the end of the value.
    const size_t equals = line.find('=');
    if (section != nullptr && equals != std::string_view::npos) {
      const auto [key, value] = ReadPair(line, equals);
      section->AddRead(key, value);
    }
  }
  return ini;
}

TIniFile TIniFile::FromFile(const std::string& fileName) {
  // Binary mode hands the bytes over unchanged; FromText deals with the line ends itself.
  std::ifstream in(fileName, std::ios::binary);
  // A folder opens as a stream here and would read as an empty file.
  std::error_code ignored;
  const int error = !in ? errno : std::filesystem::is_directory(fileName, ignored) ? EISDIR : 0;
  if (error != 0) {
    throw EFileError("Cannot read file \"" + fileName +
                     "\": " + std::generic_category().message(error));
  }
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) throw EFileError("Cannot read file \"" + fileName + "\"");
  return FromText(content.str());
}

std::string TIniFile::ToText() const {
  std::string text;
  for (const auto& section : sections_) {
    text += '[';
    text += section->Name();
    text += ']';
    text += kLineEnd;
    for (const auto& [key, value] : section->values_) {
      text += key;
      text += '=';
      text += value;
      text += kLineEnd;
    }
  }
  return text;
}

void TIniFile::WriteToFile(const std::string& fileName) const {
  try {
    ReplaceFileContent(fileName, ToText());
  } catch (const std::system_error& error) {
    // Callers then need to handle only EFileError for a failed write, as for a failed read.
    throw EFileError(error.what());
  }
}

const TIniSection* TIniFile::FindSection(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : sections_[it->second].get();
}

TIniSection& TIniFile::AddSection(std::string_view name) {
  auto it = index_.find(name);
  if (it != index_.end()) return *sections_[it->second];
  if (name.find('\n') != std::string_view::npos) {
    throw std::invalid_argument("An INI line cannot hold the section name \"" + std::string(name) +
                                "\"");
  }
  // The index is the position the section takes in the next statement, so nothing may be appended
  // between the two.
  index_.emplace(std::string(name), sections_.size());
  return *sections_.emplace_back(std::make_unique<TIniSection>(std::string(name)));
}

void TIniFile::EraseSection(std::string_view name) {
  auto it = index_.find(name);
  if (it == index_.end()) return;
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(it->second));
  // As in TIniSection::Delete, later positions have shifted. References to the other sections stay
  // valid, since only their owning pointers move.
  index_.clear();
  for (size_t i = 0; i < sections_.size(); ++i)
    index_.emplace(sections_[i]->Name(), i);
}

std::optional<std::string> TIniFile::ReadString(std::string_view section,
                                                std::string_view key) const {
  const TIniSection* found = FindSection(section);
  const std::string* value = found != nullptr ? found->Find(key) : nullptr;
  if (value == nullptr) return std::nullopt;
  return *value;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  AddSection(section).Write(key, value);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  const TIniSection* found = FindSection(section);
  return found != nullptr && found->Find(key) != nullptr;
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  auto it = index_.find(section);
  // Unlike WriteString, this does not create a missing section.
  if (it != index_.end()) sections_[it->second]->Delete(key);
}

}  // namespace korvane
