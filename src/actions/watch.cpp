#include "actions/watch.h"

#include <type_traits>

#include "base/main_thread.h"
#include "platform/library_loader.h"

namespace korvane {

// What a hidden receiver window is elsewhere: the library calls it on its own thread; it
// posts each key to the main thread, where it reaches the watch while the receiver lives.
class TWatch::TReceiver : public KVKeyInReceiver,
                          public std::enable_shared_from_this<TWatch::TReceiver> {
 public:
  TReceiver(TWatch& watch, TMainThreadInvoker& mainThread)
      : KVKeyInReceiver{&TReceiver::OnKeyEvent}, watch_(&watch), mainThread_(mainThread) {}

  // Main thread: posted keys that have not been delivered yet are dropped.
  void Close() { watch_ = nullptr; }

 private:
  static void OnKeyEvent(KVKeyInReceiver* base, uint32_t virtualKey, uint32_t flags) {
    auto* receiver = static_cast<TReceiver*>(base);
    receiver->mainThread_.Post([weak = receiver->weak_from_this(), virtualKey, flags] {
      if (std::shared_ptr<TReceiver> self = weak.lock()) self->Deliver(virtualKey, flags);
    });
  }

  void Deliver(uint32_t virtualKey, uint32_t flags) {
    if (watch_ != nullptr && watch_->OnKey) {
      watch_->OnKey(*watch_, static_cast<uint8_t>(virtualKey & 0xFF), flags);
    }
  }

  TWatch* watch_;
  TMainThreadInvoker& mainThread_;
};

bool TWatch::TEntryPoints::Complete() const {
  return StartWatching != nullptr && StopWatching != nullptr && IsWatching != nullptr &&
         StillWatching != nullptr && StopAll != nullptr && SetReceiver != nullptr &&
         GetReceiver != nullptr;
}

TWatch::TWatch(TLibraryLoader& loader, TMainThreadInvoker& mainThread)
    : loader_(loader), mainThread_(mainThread) {}

TWatch::~TWatch() {
  Unload();
}

void TWatch::Load() {
  if (library_ || loadFailed_) return;
  library_ = loader_.Load(LibraryName);
  if (library_) {
    receiver_ = std::make_shared<TReceiver>(*this, mainThread_);
    Bind();
    if (entry_.SetReceiver != nullptr && !RegisterReceiver()) loadFailed_ = true;
  }
  if (!library_ || loadFailed_ || !entry_.Complete()) {
    loadFailed_ = true;
    Unload();
  }
}

void TWatch::Bind() {
  auto bind = [this](auto& entry, const char* name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(library_->Symbol(name));
  };
  bind(entry_.StartWatching, "StartWatching");
  bind(entry_.StopWatching, "StopWatching");
  bind(entry_.IsWatching, "IsWatching");
  bind(entry_.StopAll, "StopAll");
  bind(entry_.StillWatching, "StillWatching");
  bind(entry_.SetReceiver, "SetReceiver");
  bind(entry_.GetReceiver, "GetReceiver");
}

// Another instance holding the receiver is told, and overridden.
bool TWatch::RegisterReceiver() {
  if (entry_.SetReceiver(receiver_.get()) != 0) return true;
  Report("Another instance already uses " + LibraryName + ".\r\nOverriding it.");
  entry_.SetReceiver(nullptr);
  if (entry_.SetReceiver(receiver_.get()) != 0) return true;
  Report("Unable to override.\r\nSystem watching is disabled.");
  return false;
}

void TWatch::Report(const std::string& text) {
  if (ShowError) ShowError(text);
}

// Watching that another instance has taken over is left alone. The library goes before the
// receiver, so that its thread cannot call a receiver that is gone.
void TWatch::Unload() {
  if (library_ && receiver_ && entry_.GetReceiver != nullptr &&
      entry_.GetReceiver() == receiver_.get()) {
    if (entry_.SetReceiver != nullptr) entry_.SetReceiver(nullptr);
    if (entry_.StopAll != nullptr) entry_.StopAll();
  }
  entry_ = {};
  library_.reset();
  if (receiver_) receiver_->Close();
  receiver_.reset();
}

int32_t TWatch::Start(int32_t category) {
  Load();
  return entry_.StartWatching != nullptr ? entry_.StartWatching(category) : 0;
}

int32_t TWatch::Stop(int32_t category) {
  if (!library_) return 0;
  const int32_t result = entry_.StopWatching(category);
  if (entry_.StillWatching() == 0) Unload();
  return result;
}

int32_t TWatch::Watching(int32_t category) {
  Load();
  return entry_.IsWatching != nullptr ? entry_.IsWatching(category) : 0;
}

bool TWatch::Loaded() {
  Load();
  return library_ != nullptr;
}

}  // namespace korvane
