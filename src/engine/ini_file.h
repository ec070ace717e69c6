#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/section_store.h"

namespace korvane {

// A file that could not be read or written; the message names the file and the reason.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Lookups of section and key names ignore the case of ASCII letters.
struct TFoldedHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const;
};
struct TFoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// One section of an INI text: its keys in file order, each key once. Values are bytes, kept
// exactly as read.
class TIniSection {
 public:
  explicit TIniSection(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  size_t Count() const { return values_.size(); }
  const std::string& Key(size_t index) const { return values_[index].first; }
  const std::string& Value(size_t index) const { return values_[index].second; }

  // None when the section has no such key.
  const std::string* Find(std::string_view key) const;
  // Replaces the value of a present key in place, else appends the key. Raises
  // std::invalid_argument for a pair that an INI line cannot hold (a line break, "=" or
  // blanks around the key, or a line that would read as a comment or a section header).
  void Write(std::string_view key, std::string_view value);
  void Delete(std::string_view key);

 private:
  friend class TIniFile;
  // The first of repeated keys counts: a later one is dropped.
  void AddRead(std::string_view key, std::string_view value);

  std::string name_;
  std::vector<std::pair<std::string, std::string>> values_;
  std::unordered_map<std::string, size_t, TFoldedHash, TFoldedEqual> index_;
};

// An INI text held in memory: named sections in square brackets, each with "key=value"
// lines. Reads lines ending in LF or CR LF and writes CR LF. Sections and keys keep their
// order; lines without "=", comment lines (";" first) and lines before the first section are
// not kept. A section named again continues the first one of that name. Blanks around a
// section header line and around a key are not part of them; a value keeps its blanks unless
// the line has blanks before its "=" ("Key = Value"), which only a hand-edited file has.
class TIniFile : public TSectionStore {
 public:
  static TIniFile FromText(std::string_view text);
  // Raises EFileError when the file cannot be read.
  static TIniFile FromFile(const std::string& fileName);

  std::string ToText() const;
  // Replaces the file as a whole (see ReplaceFileContent); raises EFileError.
  void WriteToFile(const std::string& fileName) const;

  size_t SectionCount() const { return sections_.size(); }
  const TIniSection& Section(size_t index) const { return *sections_[index]; }
  // None when missing.
  const TIniSection* FindSection(std::string_view name) const;
  // The section of that name, appended when missing. Raises std::invalid_argument for a
  // name holding a line break.
  TIniSection& AddSection(std::string_view name);
  void EraseSection(std::string_view name);

  std::optional<std::string> ReadString(std::string_view section,
                                        std::string_view key) const override;
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  bool ValueExists(std::string_view section, std::string_view key) const override;
  void DeleteKey(std::string_view section, std::string_view key) override;

 private:
  // Owned through pointers so that references to a section survive appending others.
  std::vector<std::unique_ptr<TIniSection>> sections_;
  std::unordered_map<std::string, size_t, TFoldedHash, TFoldedEqual> index_;
};

}  // namespace korvane
