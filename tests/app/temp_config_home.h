#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace korvane::test {

// Sets (or, for none, removes) an environment variable for one test and restores it
// afterwards.
class TScopedVariable {
 public:
  TScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~TScopedVariable() { Set(old_ ? old_->c_str() : nullptr); }
  TScopedVariable(const TScopedVariable&) = delete;
  TScopedVariable& operator=(const TScopedVariable&) = delete;

 private:
  void Set(const char* value) {
    if (value != nullptr) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
  }

  const char* name_;
  std::optional<std::string> old_;
};

// Points XDG_CONFIG_HOME at a fresh folder for one test.
class TTempConfigHome {
 public:
  std::string Path() const { return dir_.Path().string(); }

 private:
  TTempDir dir_;
  TScopedVariable variable_{"XDG_CONFIG_HOME", dir_.Path().c_str()};
};

}  // namespace korvane::test
