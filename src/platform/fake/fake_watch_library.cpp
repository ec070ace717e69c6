/*
 * Plays a loadable key-watch library inside the process. Load hands out a TLibrary, whose Symbol
 * returns plain static functions; as these carry no object, they find the fake through gCurrent.
 * Entry points, library objects and the fake's own methods share its state under lock_. The fake
 * must outlive each library it handed out, since unloading still writes to it.
 */
#include "platform/fake/fake_watch_library.h"

#include <atomic>

namespace korvane {

namespace {

// Fake() dereferences this unchecked, so entry points may run only while a fake exists.
std::atomic<TFakeWatchLibrary*> gCurrent{nullptr};

}  // namespace

struct TFakeEntryPoints {
  static TFakeWatchLibrary& Fake() { return *gCurrent.load(); }

  // The caller holds lock_, which is not recursive, so this must not take it.
  static void Record(TFakeWatchLibrary& fake, std::string call) {
    fake.calls_.push_back(std::move(call));
  }

  static int32_t StartWatching(int32_t category) {
    TFakeWatchLibrary& fake = Fake();
    std::lock_guard guard(fake.lock_);
    Record(fake, "StartWatching " + std::to_string(category));
    // The call is already recorded when it is refused here. Starting again while watching
    // succeeds, whereas StopWatching answers 0 when nothing is watched.
    if (category != KVKEYIN_KEYBOARD || fake.StartFails) return 0;
    fake.watching_ = true;
    return 1;
  }

  static int32_t StopWatching(int32_t category) {
    TFakeWatchLibrary& fake = Fake();
    std::lock_guard guard(fake.lock_);
    Record(fake, "StopWatching " + std::to_string(category));
    if (category != KVKEYIN_KEYBOARD || !fake.watching_) return 0;
    fake.watching_ = false;
    return 1;
  }

  static int32_t IsWatching(int32_t category) {
    TFakeWatchLibrary& fake = Fake();
    std::lock_guard guard(fake.lock_);
    return category == KVKEYIN_KEYBOARD && fake.watching_ ? 1 : 0;
  }

  static uint8_t StillWatching() {
    TFakeWatchLibrary& fake = Fake();
    std::lock_guard guard(fake.lock_);
    return fake.watching_ ? 1 : 0;
  }

  static void StopAll() {
    TFakeWatchLibrary& fake = Fake();
    std::lock_guard guard(fake.lock_);
    Record(fake, "StopAll");
    fake.watching_ = false;
  }

  static uint8_t SetReceiver(KVKeyInReceiver* receiver) {
    TFakeWatchLibrary& fake = Fake();
    std::lock_guard guard(fake.lock_);
    Record(fake, receiver != nullptr ? "SetReceiver" : "SetReceiver none");
    // Clearing answers 1 even when OtherHoldsOn keeps the other receiver in place; that shows only
    // when the next receiver is refused.
    if (receiver == nullptr) {
      if (!fake.OtherHoldsOn) fake.OtherReceiver = false;
      fake.receiver_ = nullptr;
      return 1;
    }
    // Setting the same receiver again succeeds; a different one is refused until the current one
    // is cleared with null.
    if (fake.OtherReceiver || (fake.receiver_ != nullptr && fake.receiver_ != receiver)) return 0;
    fake.receiver_ = receiver;
    return 1;
  }

  static KVKeyInReceiver* GetReceiver() {
    TFakeWatchLibrary& fake = Fake();
    std::lock_guard guard(fake.lock_);
    return fake.receiver_;
  }
};

class TFakeWatchLibrary::TLibrary final : public TLoadedLibrary {
 public:
  explicit TLibrary(TFakeWatchLibrary& fake) : fake_(fake) {}
  ~TLibrary() override {
    std::lock_guard guard(fake_.lock_);
    TFakeEntryPoints::Record(fake_, "unload");
    // Unloading the last copy forgets the library's state, as a real one would.
    if (--fake_.loaded_ == 0) {
      // With two copies loaded, the first unload leaves loaded_ at 1 and this state untouched.
      // calls_ is kept, so the record spans reloads.
      fake_.watching_ = false;
      fake_.receiver_ = nullptr;
    }
  }
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;

  void* Symbol(const char* name) override {
    std::lock_guard guard(fake_.lock_);
    // Looked up at each call, so a pointer obtained earlier goes on working when its name is added
    // later.
    if (fake_.MissingEntryPoints.count(name) != 0) return nullptr;
    const std::string entry = name;
    if (entry == "StartWatching") return reinterpret_cast<void*>(&TFakeEntryPoints::StartWatching);
    if (entry == "StopWatching") return reinterpret_cast<void*>(&TFakeEntryPoints::StopWatching);
    if (entry == "IsWatching") return reinterpret_cast<void*>(&TFakeEntryPoints::IsWatching);
    if (entry == "StillWatching") return reinterpret_cast<void*>(&TFakeEntryPoints::StillWatching);
    if (entry == "StopAll") return reinterpret_cast<void*>(&TFakeEntryPoints::StopAll);
    if (entry == "SetReceiver") return reinterpret_cast<void*>(&TFakeEntryPoints::SetReceiver);
    if (entry == "GetReceiver") return reinterpret_cast<void*>(&TFakeEntryPoints::GetReceiver);
    return nullptr;
  }

 private:
  TFakeWatchLibrary& fake_;
};

TFakeWatchLibrary::TFakeWatchLibrary() {
  gCurrent.store(this);
}

TFakeWatchLibrary::~TFakeWatchLibrary() {
  gCurrent.store(nullptr);
}

std::unique_ptr<TLoadedLibrary> TFakeWatchLibrary::Load(const std::string&) {
  std::lock_guard guard(lock_);
  if (Missing) return nullptr;
  calls_.push_back("load");
  ++loaded_;
  return std::make_unique<TLibrary>(*this);
}

// watching_ stays as it is: only the receiver is lost, and a new one is refused until SetReceiver
// gets null.
void TFakeWatchLibrary::TakeOver() {
  std::lock_guard guard(lock_);
  receiver_ = nullptr;
  OtherReceiver = true;
}

bool TFakeWatchLibrary::SendKey(uint8_t virtualKey, uint32_t flags) {
  std::lock_guard guard(lock_);
  if (receiver_ == nullptr) return false;
  // Runs with lock_ held, so the receiver must not call an entry point or a locking method of the
  // fake. In return, no call to the old receiver is under way once SetReceiver has cleared it.
  receiver_->KeyEvent(receiver_, virtualKey, flags);
  return true;
}

std::vector<std::string> TFakeWatchLibrary::Calls() const {
  std::lock_guard guard(lock_);
  return calls_;
}

bool TFakeWatchLibrary::Loaded() const {
  std::lock_guard guard(lock_);
  return loaded_ > 0;
}

bool TFakeWatchLibrary::Watching() const {
  std::lock_guard guard(lock_);
  return watching_;
}

KVKeyInReceiver* TFakeWatchLibrary::Receiver() const {
  std::lock_guard guard(lock_);
  return receiver_;
}

}  // namespace korvane
