#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/kvkeyin_api.h"

namespace korvane {

class TLibraryLoader;
class TLoadedLibrary;
class TMainThreadInvoker;

// A watch library loaded on demand, with the receiver that takes its key transitions and
// hands them to the main thread. Main thread only.
class TWatch {
 public:
  // Main thread, for each key transition in order.
  using TKeyHandler = std::function<void(TWatch& watch, uint8_t virtualKey, uint32_t flags)>;
  // Shows an error message to the user (and returns once it was seen).
  using TErrorBox = std::function<void(const std::string& text)>;

  TWatch(TLibraryLoader& loader, TMainThreadInvoker& mainThread);
  ~TWatch();
  TWatch(const TWatch&) = delete;
  TWatch& operator=(const TWatch&) = delete;

  // Nothing when loaded already, or when loading failed once.
  void Load();
  void Unload();
  // Load, then start watching; 0 when the library is not there.
  int32_t Start(int32_t category);
  // When loaded: stops watching, and unloads once nothing is watched. Loads nothing.
  int32_t Stop(int32_t category);
  // Load, then whether the category is watched (above 0).
  int32_t Watching(int32_t category);
  // Load, then whether the library is loaded.
  bool Loaded();
  bool LoadFailed() const { return loadFailed_; }

  std::string LibraryName;
  TKeyHandler OnKey;
  TErrorBox ShowError;

 private:
  class TReceiver;
  struct TEntryPoints {
    KVKeyInCategoryCall StartWatching = nullptr;
    KVKeyInCategoryCall StopWatching = nullptr;
    KVKeyInCategoryCall IsWatching = nullptr;
    KVKeyInStopAll StopAll = nullptr;
    KVKeyInStillWatching StillWatching = nullptr;
    KVKeyInSetReceiver SetReceiver = nullptr;
    KVKeyInGetReceiver GetReceiver = nullptr;
    bool Complete() const;
  };

  void Bind();
  bool RegisterReceiver();
  void Report(const std::string& text);

  TLibraryLoader& loader_;
  TMainThreadInvoker& mainThread_;
  std::shared_ptr<TReceiver> receiver_;
  std::unique_ptr<TLoadedLibrary> library_;
  bool loadFailed_ = false;
  TEntryPoints entry_;
};

}  // namespace korvane
