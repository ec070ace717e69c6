#include <dlfcn.h>

#include "platform/library_loader.h"
#include "platform/program_path.h"

namespace korvane {

namespace {

class TDlLibrary final : public TLoadedLibrary {
 public:
  explicit TDlLibrary(void* handle) : handle_(handle) {}
  ~TDlLibrary() override { dlclose(handle_); }
  TDlLibrary(const TDlLibrary&) = delete;
  TDlLibrary& operator=(const TDlLibrary&) = delete;

  void* Symbol(const char* name) override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

std::string ProgramDirectory() {
  const std::string program = RunningProgramPath();
  return program.substr(0, program.rfind('/') + 1);
}

class TDlLoader final : public TLibraryLoader {
 public:
  std::unique_ptr<TLoadedLibrary> Load(const std::string& name) override {
    void* handle = nullptr;
    if (name.find('/') == std::string::npos) {
      const std::string directory = ProgramDirectory();
      if (!directory.empty()) handle = dlopen((directory + name).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (handle == nullptr) handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    return std::make_unique<TDlLibrary>(handle);
  }
};

}  // namespace

std::unique_ptr<TLibraryLoader> CreateSystemLibraryLoader() {
  return std::make_unique<TDlLoader>();
}

}  // namespace korvane
