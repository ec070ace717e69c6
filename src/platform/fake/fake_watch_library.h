#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/kvkeyin_api.h"
#include "platform/library_loader.h"

namespace korvane {

// A watch library inside the process, loaded through this loader by any name. Its entry
// points act on the fake that exists (one at a time). Calls are recorded as lines: "load",
// "unload", "StartWatching 1", "StopWatching 1", "StopAll", "SetReceiver", "SetReceiver none".
class TFakeWatchLibrary final : public TLibraryLoader {
 public:
  TFakeWatchLibrary();
  ~TFakeWatchLibrary() override;
  TFakeWatchLibrary(const TFakeWatchLibrary&) = delete;
  TFakeWatchLibrary& operator=(const TFakeWatchLibrary&) = delete;

  std::unique_ptr<TLoadedLibrary> Load(const std::string& name) override;

  // Another process's library takes the receiver over, as when it clears and sets it.
  void TakeOver();
  // Calls the receiver as the library's thread would; false when there is none.
  bool SendKey(uint8_t virtualKey, uint32_t flags);

  std::vector<std::string> Calls() const;
  bool Loaded() const;
  bool Watching() const;
  KVKeyInReceiver* Receiver() const;

  // The library file is missing.
  bool Missing = false;
  // Entry points the library lacks.
  std::set<std::string> MissingEntryPoints;
  // Another process's library holds the receiver; clearing the receiver removes it unless it
  // holds on.
  bool OtherReceiver = false;
  bool OtherHoldsOn = false;
  // StartWatching starts nothing.
  bool StartFails = false;

 private:
  class TLibrary;
  friend struct TFakeEntryPoints;

  mutable std::mutex lock_;
  std::vector<std::string> calls_;
  int loaded_ = 0;
  bool watching_ = false;
  KVKeyInReceiver* receiver_ = nullptr;
};

}  // namespace korvane
