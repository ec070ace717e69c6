/*
 * Keeps a desktop in memory, so that finding windows and posting to them needs no real one.
 * AddWindow, RemoveWindow and SetTitle change the list, the TWindowSystem overrides look handles
 * up in it, and accepted posts are logged for Posted and PostingThreads. Methods that touch this
 * state take lock_ and return copies, so callers may be on different threads.
 */
#include "platform/fake/fake_window_system.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace korvane {

std::vector<TWindowHandle> TFakeWindowSystem::TopLevelWindows() {
  std::lock_guard guard(lock_);
  ++enumerations_;
  std::vector<TWindowHandle> handles;
  for (const TWindow& window : windows_)
    handles.push_back(window.Handle);
  return handles;
}

bool TFakeWindowSystem::IsWindow(TWindowHandle window) {
  std::lock_guard guard(lock_);
  return Find(window) != nullptr;
}

std::string TFakeWindowSystem::ClassName(TWindowHandle window) {
  std::lock_guard guard(lock_);
  const TWindow* found = Find(window);
  return found != nullptr ? found->Class : std::string();
}

std::string TFakeWindowSystem::Title(TWindowHandle window) {
  std::lock_guard guard(lock_);
  const TWindow* found = Find(window);
  return found != nullptr ? found->Title : std::string();
}

uint32_t TFakeWindowSystem::RegisterMessage(std::string_view name) {
  std::lock_guard guard(lock_);
  auto it = registered_.find(name);
  if (it != registered_.end()) return it->second;
  // Names are never removed, so the map's size gives an unused number: the third new name gets
  // 0xC002, and a known name keeps its own.
  const auto number = static_cast<uint32_t>(0xC000 + registered_.size());
  registered_.emplace(std::string(name), number);
  return number;
}

TPostResult TFakeWindowSystem::PostMessage(TWindowHandle window, uint32_t message, int32_t wParam,
                                           int32_t lParam) {
  std::lock_guard guard(lock_);
  // Comes before the window check, so the set code is reported even for a window that is gone.
  // Failed posts are not logged.
  if (FailPostsWith != 0) return {false, FailPostsWith};
  if (Find(window) == nullptr) return {false, 1400};
  posted_.push_back({window, message, wParam, lParam});
  postingThreads_.push_back(std::this_thread::get_id());
  return {true, 0};
}

size_t TFakeWindowSystem::ErrorText(int errorCode, char* buffer, size_t size) {
  if (size == 0) return 0;
  const int n = std::snprintf(buffer, size, "fake error %d", errorCode);
  // snprintf returns the untruncated length: code 5 needs 12 characters, so a buffer of 8 holds 7
  // and 7 is returned. The check for size 0 keeps size - 1 from wrapping.
  return n < 0 ? 0 : std::min(static_cast<size_t>(n), size - 1);
}

TWindowHandle TFakeWindowSystem::AddWindow(std::string windowClass, std::string title) {
  std::lock_guard guard(lock_);
  windows_.push_back({nextHandle_, std::move(windowClass), std::move(title)});
  // Handles are not reused, so the handle of a removed window stays unknown.
  return nextHandle_++;
}

void TFakeWindowSystem::RemoveWindow(TWindowHandle window) {
  std::lock_guard guard(lock_);
  std::erase_if(windows_, [&](const TWindow& w) { return w.Handle == window; });
}

void TFakeWindowSystem::SetTitle(TWindowHandle window, std::string title) {
  std::lock_guard guard(lock_);
  for (TWindow& w : windows_) {
    if (w.Handle == window) w.Title = std::move(title);
  }
}

std::vector<TFakeWindowSystem::TPosted> TFakeWindowSystem::Posted() const {
  std::lock_guard guard(lock_);
  return posted_;
}

std::vector<std::thread::id> TFakeWindowSystem::PostingThreads() const {
  std::lock_guard guard(lock_);
  return postingThreads_;
}

int TFakeWindowSystem::EnumerationCount() const {
  std::lock_guard guard(lock_);
  return enumerations_;
}

// The caller holds lock_ and must finish with the pointer before releasing it, as adding or
// removing windows may move the elements.
const TFakeWindowSystem::TWindow* TFakeWindowSystem::Find(TWindowHandle window) const {
  for (const TWindow& w : windows_) {
    if (w.Handle == window) return &w;
  }
  return nullptr;
}

}  // namespace korvane
