/*
 * Finds a window by class and title and keeps its handle between calls. Find reuses that handle
 * until the window is gone or a setter, Assign or a load has asked for a new search; then the
 * first match in the system's list of top-level windows wins. GetHandle wraps it and turns failure
 * into an exception. In handle-only mode nothing is searched: the stored handle is just checked
 * for still being a window.
 */
#include "actions/target_window.h"

#include <utility>

#include "base/errors.h"
#include "base/text_helpers.h"

namespace korvane {

namespace {

constexpr const char* kWrongFormat = "Wrong format for target window";

}  // namespace

void TTargetWindow::Clear() {
  SearchAgain = false;
  Handle = 0;
  MatchMode = kClassOnly;
  Title.clear();
  WindowClass.clear();
}

void TTargetWindow::Assign(const TTargetWindow& other) {
  Handle = other.Handle;
  MatchMode = other.MatchMode;
  Title = other.Title;
  WindowClass = other.WindowClass;
  // Modes that search will look afresh, while handle-only mode ignores the flag and relies on the
  // copied handle.
  SearchAgain = true;
}

void TTargetWindow::SetTitle(std::string_view text) {
  Title = text;
  SearchAgain = true;
}

void TTargetWindow::SetWindowClass(std::string_view text) {
  WindowClass = text;
  SearchAgain = true;
}

void TTargetWindow::SetMatchMode(uint8_t mode) {
  // Setting the same mode again keeps the handle; a real change drops it, because it was found
  // under another rule.
  if (mode == MatchMode) return;
  MatchMode = mode;
  Handle = 0;
  SearchAgain = true;
}

bool TTargetWindow::IsDefined() const {
  return (MatchMode != kClassOnly && !Title.empty()) || !WindowClass.empty() ||
         (MatchMode != kHandleOnly && Handle != 0);
}

bool TTargetWindow::Find() {
  TWindowSystem* windows = GetWindowSystem();
  if (windows == nullptr) return false;
  if (MatchMode == kHandleOnly) return Handle != 0 && windows->IsWindow(Handle);
  // A class alone is enough to search by, a title only outside kClassOnly.
  if (WindowClass.empty() && (Title.empty() || MatchMode == kClassOnly)) return false;
  // A window closed since the last call leads to a new search within this call.
  if (Handle != 0 && !SearchAgain && !windows->IsWindow(Handle)) SearchAgain = true;
  if (SearchAgain || Handle == 0) Handle = Search(*windows);
  SearchAgain = Handle == 0;
  return Handle != 0;
}

TWindowHandle TTargetWindow::GetHandle() {
  if (Find()) return Handle;
  // The title is named in the message only when it took part in the search.
  if (MatchMode == kClassOnly || MatchMode == kHandleOnly || Title.empty())
    throw ETargetWindowError("Could not find target window");
  throw ETargetWindowError("Could not find window \"" + Title + "\"");
}

TWindowHandle TTargetWindow::Search(TWindowSystem& windows) const {
  for (TWindowHandle window : windows.TopLevelWindows()) {
    if (Matches(windows, window)) return window;
  }
  return 0;
}

bool TTargetWindow::Matches(TWindowSystem& windows, TWindowHandle window) const {
  if (MatchMode == kClassOnly || MatchMode == kTitleEqual) {
    // The system's own lookup by name: whole class and title, letter case ignored.
    if (!WindowClass.empty() && !SameText(windows.ClassName(window), WindowClass)) return false;
    return MatchMode == kClassOnly || SameText(windows.Title(window), Title);
  }
  // A class name is compared only as far as WindowClass reaches, so longer names match too.
  if (!WindowClass.empty() && !StartsWith(windows.ClassName(window), WindowClass, false))
    return false;
  const std::string title = windows.Title(window);
  // Untitled windows never match in these modes, even when Title is empty.
  if (title.empty() || title.size() < Title.size()) return false;
  switch (MatchMode) {
    case kTitleContains:
      return title.find(Title) != std::string::npos;
    case kTitleBegins:
      return StartsWith(title, Title, false);
    case kTitleEnds:
      return std::string_view(title).ends_with(Title);
    default:
      return false;
  }
}

std::string TTargetWindow::SaveToString() const {
  return "TWnd" + HexField(MatchMode, 2, 2) + WriteCounted(Title) + WriteCounted(WindowClass);
}

size_t TTargetWindow::LoadFromString(std::string_view text, size_t position) {
  if (position < 1 || position > text.size()) throw EReadError(kWrongFormat);
  std::string_view rest = text.substr(position - 1);
  if (rest.size() < 14 || rest.substr(0, 4) != "TWnd") throw EReadError(kWrongFormat);
  const int32_t mode = ReadHexAt(rest, 5, 2);
  if (mode < kClassOnly || mode > kTitleEnds) throw EReadError(kWrongFormat);
  // Both strings are read before a member changes, so an error leaves the target as it was. The
  // class starts right behind the title, at 7 + titleUsed.
  auto [title, titleUsed] = ReadCounted(rest, 7);
  auto [windowClass, classUsed] = ReadCounted(rest, 7 + titleUsed);
  MatchMode = static_cast<uint8_t>(mode);
  Title = std::move(title);
  WindowClass = std::move(windowClass);
  // The saved text holds no handle, so a loaded handle-only target finds nothing until one is set.
  Handle = 0;
  SearchAgain = true;
  return 6 + titleUsed + classUsed;
}

}  // namespace korvane
