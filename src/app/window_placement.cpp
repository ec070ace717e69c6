/*
 * Saves a window's size, position, state, visibility and style to a settings section and applies
 * them again, each part only when its flag is given. Positions are stored relative to the work
 * area's corner, so they follow a work area that has moved. Restoring settles the bounds first,
 * then state, style and visibility; for the main window, state and visibility are returned as
 * hints instead. Restored and centred bounds both pass through KeepOnWorkArea.
 */
#include "app/window_placement.h"

#include <algorithm>
#include <exception>
#include <string>

#include "app/settings_store.h"

namespace korvane {

namespace {

// Stored in place of a position that was never saved.
constexpr int kNoPosition = -10000;
// How much of a window stays on the work area at least.
constexpr int kKeepVisible = 30;

TRect Sized(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

// An area from 0 to 1920 and a width of 400 give a left edge of 760. A window larger than the area
// gets an edge outside it, which KeepOnWorkArea may correct.
TRect CentredOn(const TRect& area, int width, int height) {
  return Sized(area.Left + (area.Width() - width) / 2, area.Top + (area.Height() - height) / 2,
               width, height);
}

// Moves the bounds back when they have left the work area, and with `limitSize` first shrinks them
// to fit it. Size comes first because the check on the left side depends on the width.
TRect KeepOnWorkArea(const TRect& bounds, const TRect& work, bool limitSize) {
  int width = bounds.Width();
  int height = bounds.Height();
  if (limitSize) {
    width = std::min(width, work.Width());
    height = std::min(height, work.Height());
  }
  int left = bounds.Left;
  int top = bounds.Top;
  // With the work area's right edge at 1920, a left edge of 2500 becomes 1890.
  if (left > work.Right) left = work.Right - kKeepVisible;
  // With the work area starting at 0, a width of 400 and a left edge of -500, the test value is
  // -130, so left becomes -370 and the right edge lands at 30.
  if (left + width - kKeepVisible < work.Left) left = work.Left + kKeepVisible - width;
  if (top > work.Bottom) top = work.Bottom - kKeepVisible;
  // The top edge gets no such allowance: it may not lie above the work area at all. Being last,
  // this check wins over the one for the bottom.
  if (top < work.Top) top = work.Top;
  return Sized(left, top, width, height);
}

TRect CentreArea(const TPlacementWindow& window) {
  return window.VisibleOwnerBounds().value_or(window.WorkArea());
}

// Reads and writes the values of one section under prefixed names: prefix "Log" and name "Top"
// give the key "LogTop". It holds views only, so the section and prefix texts must outlive it.
class TPlacementKeys {
 public:
  TPlacementKeys(std::string_view section, std::string_view prefix)
      : section_(section), prefix_(prefix) {}

  int Read(const TSectionStore& store, std::string_view name, int fallback) const {
    return ReadInteger(store, section_, Key(name), fallback);
  }
  void Write(TSectionStore& store, std::string_view name, int value) const {
    WriteInteger(store, section_, Key(name), value);
  }

 private:
  std::string Key(std::string_view name) const { return std::string(prefix_) + std::string(name); }

  std::string_view section_;
  std::string_view prefix_;
};

}  // namespace

void SaveWindowPlacement(const TPlacementWindow& window, TSectionStore& store,
                         std::string_view section, unsigned flags, std::string_view prefix) {
  const TPlacementKeys keys(section, prefix);
  try {
    bool useNormal = false;
    if ((flags & (kPlaceMaximized | kPlaceMinimized)) != 0) {
      int state = 0;
      // A minimized program counts as state 1 here, but `useNormal` stays false, so the window's
      // own bounds are stored below.
      if (window.IsMainWindow() && window.ProgramMinimized()) {
        state = (flags & kPlaceMinimized) != 0 ? 1 : 0;
      } else if (window.State() == TWindowState::Minimized && (flags & kPlaceMinimized) != 0) {
        state = 1;
        // The present bounds are those of the minimized or maximized window, so the normal ones
        // are asked for to be stored instead.
        useNormal = true;
      } else if (window.State() == TWindowState::Maximized && (flags & kPlaceMaximized) != 0) {
        state = 2;
        useNormal = true;
      }
      keys.Write(store, "State", state);
    }
    const std::optional<TRect> normal = useNormal ? window.NormalBounds() : std::nullopt;
    if (normal) {
      if ((flags & kPlacePosition) != 0) {
        // Already relative to the work area, so nothing is subtracted, unlike in the branch below.
        keys.Write(store, "Top", normal->Top);
        keys.Write(store, "Left", normal->Left);
      }
      if ((flags & kPlaceSize) != 0) {
        keys.Write(store, "Height", normal->Height());
        keys.Write(store, "Width", normal->Width());
      }
    } else {
      const TRect bounds = window.Bounds();
      const TRect work = window.WorkArea();
      if ((flags & kPlacePosition) != 0) {
        // RestoreWindowPlacement adds the corner back: a top of 130 under a work area starting at
        // 30 is stored as 100.
        keys.Write(store, "Top", bounds.Top - work.Top);
        keys.Write(store, "Left", bounds.Left - work.Left);
      }
      if ((flags & kPlaceSize) != 0) {
        keys.Write(store, "Height", bounds.Height());
        keys.Write(store, "Width", bounds.Width());
      }
    }
    if ((flags & kPlaceVisible) != 0) keys.Write(store, "Visible", window.Visible() ? 1 : 0);
    if ((flags & kPlaceStyle) != 0) keys.Write(store, "Style", window.Style());
  } catch (const std::exception&) {
    // Ignored: see the declaration.
  }
}

TStartupHints RestoreWindowPlacement(TPlacementWindow& window, const TSectionStore& store,
                                     std::string_view section, unsigned flags,
                                     std::string_view prefix) {
  const TPlacementKeys keys(section, prefix);
  TStartupHints hints;
  try {
    const TRect current = window.Bounds();
    int width = current.Width();
    int height = current.Height();
    if ((flags & kPlaceSize) != 0) {
      // The present size is the fallback, so a section without these keys leaves the size alone.
      height = keys.Read(store, "Height", height);
      width = keys.Read(store, "Width", width);
    }
    TRect bounds = Sized(current.Left, current.Top, width, height);
    const TRect work = window.WorkArea();
    if ((flags & kPlacePosition) != 0) {
      const int top = keys.Read(store, "Top", kNoPosition);
      const int left = keys.Read(store, "Left", kNoPosition);
      // One missing coordinate is enough to centre the window; the other is then ignored.
      bounds = (top == kNoPosition || left == kNoPosition)
                   ? CentredOn(CentreArea(window), width, height)
                   : Sized(work.Left + left, work.Top + top, width, height);
    }
    // The size is limited only when it was restored; otherwise the window keeps its own, even if
    // larger than the work area.
    bounds = KeepOnWorkArea(bounds, work, (flags & kPlaceSize) != 0);
    window.SetBounds(bounds);

    if ((flags & (kPlaceMaximized | kPlaceMinimized)) != 0) {
      const int state = keys.Read(store, "State", static_cast<int>(window.State()));
      std::optional<TWindowState> restored;
      // A stored state without its flag is ignored, and state 0 changes nothing: a window that is
      // already maximized stays so.
      if (state == 1 && (flags & kPlaceMinimized) != 0) restored = TWindowState::Minimized;
      if (state == 2 && (flags & kPlaceMaximized) != 0) restored = TWindowState::Maximized;
      if (restored && window.IsMainWindow()) {
        hints.StartState = restored;
      } else if (restored) {
        window.SetState(*restored);
      }
    }
    if ((flags & kPlaceStyle) != 0) {
      const int style = keys.Read(store, "Style", window.Style());
      window.SetStyle(style);
      // The window stays where it was restored to even where a style change moves it.
      if ((flags & kPlacePosition) != 0 && style == kStayOnTopStyle) window.SetBounds(bounds);
    }
    if ((flags & kPlaceVisible) != 0) {
      // With nothing stored, the main window counts as visible and any other window as hidden.
      const bool visible = keys.Read(store, "Visible", window.IsMainWindow() ? 1 : 0) != 0;
      if (window.IsMainWindow()) {
        hints.ShowMainWindow = visible;
      } else {
        window.SetVisible(visible);
      }
    }
  } catch (const std::exception&) {
    // Ignored: see the declaration.
  }
  return hints;
}

// Keeps the size as it is, and the work area check may shift the window off centre when its owner
// lies near or beyond an edge.
void CentreWindow(TPlacementWindow& window) {
  const TRect bounds = window.Bounds();
  window.SetBounds(KeepOnWorkArea(CentredOn(CentreArea(window), bounds.Width(), bounds.Height()),
                                  window.WorkArea(), false));
}

}  // namespace korvane
