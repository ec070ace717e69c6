#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace korvane::test {

// A fresh, empty folder for one test, removed with everything in it afterwards.
class TTempDir {
 public:
  TTempDir() {
    // mkdtemp writes the name it chose over the X's, so it needs a writable buffer, and path_
    // takes the string afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TTempDir() {
    // With an error_code, a failed removal is reported there instead of thrown as filesystem_error
    // out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Two copies would share one folder, and the first to go would delete it under the other.
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace korvane::test
