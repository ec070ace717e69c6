/*
 * Keeps settings in INI files behind one store interface, for both the per-user settings key and a
 * settings file. Each store reads its file when opened, answers reads from that copy in memory and
 * touches the disk again at Flush. The settings key's store also records its changes and replays
 * them on a freshly read file, while a file store writes its copy whole. Errors of the INI file
 * layer are turned into ESettingsError, and the free functions at the end add typed values and the
 * choice of the key's path.
 */
#include "app/settings_store.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/program_identity.h"
#include "base/text_helpers.h"
#include "engine/ini_file.h"
#include "platform/desktop_folders.h"

namespace korvane {

namespace {

constexpr std::string_view kMakerFolder = "Velk Software";
// Older versions kept their settings here; it is still read, never written.
constexpr std::string_view kOlderMakerFolder = "Velkrs";

std::string KeyPath(std::string_view makerFolder) {
  return std::string(makerFolder) + "/" + kProgramTitle + "/" + ProgramBaseName();
}

// None for a file that does not exist; raises ESettingsError when it cannot be read.
TIniFile ReadIniIfPresent(const std::string& fileName) {
  std::error_code error;
  if (!std::filesystem::exists(fileName, error)) return {};
  try {
    return TIniFile::FromFile(fileName);
  } catch (const EFileError& e) {
    throw ESettingsError(e.what());
  }
}

// Turns EFileError into ESettingsError, as ReadIniIfPresent does, so users of a store need to know
// one exception type for disk errors.
void WriteIni(const TIniFile& ini, const std::string& fileName) {
  try {
    ini.WriteToFile(fileName);
  } catch (const EFileError& e) {
    throw ESettingsError(e.what());
  }
}

// Reads from an INI text held in memory.
class TIniStore : public TSettingsStore {
 public:
  // Takes the content ready made: a file store passes its file's content, while the settings key's
  // store passes an empty one and fills content_ later.
  explicit TIniStore(TIniFile content) : content_(std::move(content)) {}

  std::optional<std::string> ReadString(std::string_view section,
                                        std::string_view key) const override {
    return content_.ReadString(section, key);
  }
  bool ValueExists(std::string_view section, std::string_view key) const override {
    return content_.ValueExists(section, key);
  }
  bool SectionExists(std::string_view section) const override {
    return content_.FindSection(section) != nullptr;
  }
  std::vector<std::string> Sections() const override {
    std::vector<std::string> names;
    names.reserve(content_.SectionCount());
    for (size_t i = 0; i < content_.SectionCount(); ++i)
      names.push_back(content_.Section(i).Name());
    return names;
  }
  std::vector<std::string> RefusedValues() const override { return refused_; }

 protected:
  // Writes into `ini` and returns the value written: a value that an INI line cannot hold is
  // written empty instead, which the readers of the indexed lists pass over without ending
  // the list, and is reported.
  std::string WriteStorable(TIniFile& ini, std::string_view section, std::string_view key,
                            std::string_view value) {
    // The INI writer rejects such a value with std::invalid_argument. Catching it here lets one
    // bad value be dropped without ending the save of all the others.
    try {
      ini.WriteString(section, key, value);
      return std::string(value);
    } catch (const std::invalid_argument& error) {
      ini.WriteString(section, key, "");
      refused_.push_back(std::string(error.what()) + " in section \"" + std::string(section) +
                         "\"; it is saved empty.");
      // The empty string returned is what was really written, so a caller that records the value
      // records one that can be written again.
      return {};
    }
  }

  TIniFile content_;

 private:
  std::vector<std::string> refused_;
};

// The settings key: an INI file read when opened. Changes are recorded and replayed on the
// file as it is at Flush, so that two stores open on the same key (a window saving its
// placement while the controller saves the settings) do not undo each other's values, as
// they would not in a registry.
class TRegistryStore final : public TIniStore {
 public:
  TRegistryStore(std::string fileName, bool forWriting)
      : TIniStore({}), fileName_(std::move(fileName)), forWriting_(forWriting) {
    // Only a store that may write makes the folder; looking at a key that does not exist leaves
    // nothing behind on disk.
    if (forWriting_) {
      const std::filesystem::path folder = std::filesystem::path(fileName_).parent_path();
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      if (error) {
        throw ESettingsError("Cannot create the settings folder \"" + folder.string() +
                             "\": " + error.message());
      }
    }
    // Read here and not in the initializer list, so that the folder is made, or its failure
    // raised, before the file is looked at.
    content_ = ReadIniIfPresent(fileName_);
  }

  void WriteString(std::string_view section, std::string_view key,
                   std::string_view value) override {
    Change({TChange::Write, std::string(section), std::string(key), std::string(value)});
  }
  void DeleteKey(std::string_view section, std::string_view key) override {
    Change({TChange::Delete, std::string(section), std::string(key), {}});
  }
  void EraseSection(std::string_view section) override {
    Change({TChange::Erase, std::string(section), {}, {}});
  }

  void Flush() override {
    // Also the way out for a store opened for reading, whose list stays empty because Change
    // raises before recording.
    if (changes_.empty()) return;
    // Suppose this store read the file, then another store saved Port=3 to it, and now this one
    // flushes Left=10. Reading again picks up Port=3, so both values are written; writing content_
    // would lose Port=3. For a key that both changed, the later Flush wins.
    TIniFile current = ReadIniIfPresent(fileName_);
    // Replayed in the order they were made: a section erased and then filled again would end up
    // empty the other way round.
    for (const TChange& change : changes_)
      change.ApplyTo(current);
    WriteIni(current, fileName_);
    // Reached only when the write succeeded. After a failure the changes stay recorded and a later
    // Flush tries them again. From here on, reads also see what other stores had saved.
    content_ = std::move(current);
    changes_.clear();
  }

  std::string Location() const override { return std::string(kRegistryLocation); }

 private:
  // One recorded edit. Section is used by all kinds, Key by Write and Delete, and Value by Write
  // alone; the unused strings are left empty.
  struct TChange {
    enum TKind { Write, Delete, Erase };
    TKind Kind;
    std::string Section;
    std::string Key;
    std::string Value;

    void ApplyTo(TIniFile& ini) const {
      switch (Kind) {
        case Write:
          ini.WriteString(Section, Key, Value);
          break;
        case Delete:
          ini.DeleteKey(Section, Key);
          break;
        case Erase:
          ini.EraseSection(Section);
          break;
      }
    }
  };

  void Change(TChange change) {
    // Checked before anything is touched, so a refused change alters neither content_ nor the
    // list.
    if (!forWriting_) {
      throw ESettingsError("The settings key \"" + fileName_ + "\" is open for reading only");
    }
    // Applied here first, so that what is recorded is what an INI line can hold.
    if (change.Kind == TChange::Write) {
      change.Value = WriteStorable(content_, change.Section, change.Key, change.Value);
    } else {
      change.ApplyTo(content_);
    }
    changes_.push_back(std::move(change));
  }

  std::string fileName_;
  bool forWriting_;
  std::vector<TChange> changes_;
};

// A settings file the user names. Values already in it that are not written or erased survive a
// save, because the whole content is loaded first.
class TFileStore final : public TIniStore {
 public:
  // The base class is initialized first, so the name is read from before it is moved into
  // fileName_.
  explicit TFileStore(std::string fileName)
      : TIniStore(ReadIniIfPresent(fileName)), fileName_(std::move(fileName)) {}

  void WriteString(std::string_view section, std::string_view key,
                   std::string_view value) override {
    // The returned value is not needed here: content_ already holds what Flush will write.
    WriteStorable(content_, section, key, value);
  }
  void DeleteKey(std::string_view section, std::string_view key) override {
    content_.DeleteKey(section, key);
  }
  void EraseSection(std::string_view section) override { content_.EraseSection(section); }

  // Writes the copy in memory without reading the file again, and does so even when nothing
  // changed.
  void Flush() override { WriteIni(content_, fileName_); }
  std::string Location() const override { return fileName_; }

 private:
  std::string fileName_;
};

}  // namespace

std::string ReadString(const TSectionStore& store, std::string_view section, std::string_view key,
                       std::string_view fallback) {
  std::optional<std::string> value = store.ReadString(section, key);
  return value ? std::move(*value) : std::string(fallback);
}

int ReadInteger(const TSectionStore& store, std::string_view section, std::string_view key,
                int fallback) {
  const std::optional<std::string> text = store.ReadString(section, key);
  if (!text) return fallback;
  // A present value that is not a number counts like a missing one: "abc" with a fallback of 5
  // gives 5.
  return ParseDecimal<int>(*text).value_or(fallback);
}

// The fallback travels through ReadInteger as 1 or 0, so the text "yes" with a fallback of true
// gives true, while "0" gives false and "2" gives true.
bool ReadBool(const TSectionStore& store, std::string_view section, std::string_view key,
              bool fallback) {
  return ReadInteger(store, section, key, fallback ? 1 : 0) != 0;
}

void WriteInteger(TSectionStore& store, std::string_view section, std::string_view key, int value) {
  store.WriteString(section, key, std::to_string(value));
}

void WriteBool(TSectionStore& store, std::string_view section, std::string_view key, bool value) {
  store.WriteString(section, key, value ? "1" : "0");
}

std::string RegistryFileName(std::string_view path) {
  try {
    return UserConfigFolder() + "/" + std::string(path) + ".ini";
  } catch (const std::runtime_error& e) {
    throw ESettingsError(e.what());
  }
}

bool RegistryKeyExists(std::string_view path) {
  std::error_code error;
  try {
    return std::filesystem::exists(RegistryFileName(path), error);
  } catch (const ESettingsError&) {
    // Without a configuration folder there is no key. The reason is not lost: opening a store asks
    // for the same file name and raises it.
    return false;
  }
}

std::string WriteKeyPath() {
  return KeyPath(kMakerFolder);
}

// When neither key exists, the current path is returned, and opening it for reading gives an empty
// store.
std::string ChooseReadKeyPath() {
  std::string path = WriteKeyPath();
  if (RegistryKeyExists(path)) return path;
  std::string older = KeyPath(kOlderMakerFolder);
  return RegistryKeyExists(older) ? older : path;
}

std::string ReadKeyPath() {
  // Fixed at the first call. Otherwise a save that creates the current key would switch later
  // reads in the same run away from the older one.
  static const std::string path = ChooseReadKeyPath();
  return path;
}

std::unique_ptr<TSettingsStore> OpenRegistryStore(std::string_view path, bool forWriting) {
  return std::make_unique<TRegistryStore>(RegistryFileName(path), forWriting);
}

std::unique_ptr<TSettingsStore> OpenFileStore(const std::string& fileName) {
  return std::make_unique<TFileStore>(fileName);
}

}  // namespace korvane
