#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Named sections of string keys: the settings key of the program, a settings file. Section
// and key names compare without case.
class TSectionStore {
 public:
  virtual ~TSectionStore() = default;
  virtual std::optional<std::string> ReadString(std::string_view section,
                                                std::string_view key) const = 0;
  virtual void WriteString(std::string_view section, std::string_view key,
                           std::string_view value) = 0;
  virtual bool ValueExists(std::string_view section, std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view section, std::string_view key) = 0;
};

// Keeps everything in memory; for tests and as a scratch store.
class TMemorySectionStore : public TSectionStore {
 public:
  std::optional<std::string> ReadString(std::string_view section,
                                        std::string_view key) const override;
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  bool ValueExists(std::string_view section, std::string_view key) const override;
  void DeleteKey(std::string_view section, std::string_view key) override;

 private:
  static std::string Id(std::string_view section, std::string_view key);
  std::map<std::string, std::string> values_;
};

}  // namespace korvane
