#pragma once

#include <memory>
#include <string>

namespace korvane {

// A library loaded at run time; unloaded when the object goes.
class TLoadedLibrary {
 public:
  virtual ~TLoadedLibrary() = default;
  // None when the library has no such entry point.
  virtual void* Symbol(const char* name) = 0;
};

class TLibraryLoader {
 public:
  virtual ~TLibraryLoader() = default;
  // None when the library cannot be loaded.
  virtual std::unique_ptr<TLoadedLibrary> Load(const std::string& name) = 0;
};

// Looks for a library by name beside the program first, then in the system's search order; a
// name with a path is taken as it is.
std::unique_ptr<TLibraryLoader> CreateSystemLibraryLoader();

}  // namespace korvane
