#pragma once

#include <optional>
#include <string_view>

namespace korvane {

class TSectionStore;

// Pixels on the desktop; Right and Bottom lie just outside.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

enum class TWindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// The style number of a window that stays on top of the others.
inline constexpr int kStayOnTopStyle = 3;

// A window whose placement is saved and restored; the GUI implements it over its windows, tests
// with a plain record. Main thread.
class TPlacementWindow {
 public:
  virtual ~TPlacementWindow() = default;
  virtual TRect Bounds() const = 0;
  // Where the window goes when it is neither minimized nor maximized, relative to the work
  // area's top-left corner; none when the system does not tell.
  virtual std::optional<TRect> NormalBounds() const = 0;
  virtual TWindowState State() const = 0;
  virtual bool Visible() const = 0;
  virtual int Style() const = 0;
  virtual bool IsMainWindow() const = 0;
  // The whole program is minimized (asked of the main window only).
  virtual bool ProgramMinimized() const = 0;
  // The owner's bounds when the owner is a visible form; none otherwise.
  virtual std::optional<TRect> VisibleOwnerBounds() const = 0;
  // The desktop without its panels; the whole desktop when the system cannot tell.
  virtual TRect WorkArea() const = 0;

  virtual void SetBounds(const TRect& bounds) = 0;
  virtual void SetState(TWindowState state) = 0;
  // May move the window: a style change can rebuild it.
  virtual void SetStyle(int style) = 0;
  virtual void SetVisible(bool visible) = 0;
};

// What a placement holds: keys P+"Height" and P+"Width", P+"Top" and P+"Left" (relative to the
// work area), P+"State" (0 normal, 1 minimized, 2 maximized; a state is kept only when its
// flag is given), P+"Visible", P+"Style".
enum TPlacementFlag : unsigned {
  kPlaceSize = 1,
  kPlacePosition = 2,
  kPlaceMaximized = 4,
  kPlaceMinimized = 8,
  kPlaceVisible = 16,
  kPlaceStyle = 32,
};

// The main window's stored state and visibility are not applied to it: the program starts
// with them.
struct TStartupHints {
  // Minimized: start minimized without activation; Maximized: start maximized.
  std::optional<TWindowState> StartState;
  // False: the main window is not shown at start.
  std::optional<bool> ShowMainWindow;
  bool operator==(const TStartupHints&) const = default;
};

// Failures (a store that refuses a value) are ignored: a placement is not worth an error.
void SaveWindowPlacement(const TPlacementWindow& window, TSectionStore& store,
                         std::string_view section, unsigned flags, std::string_view prefix = "");
// A missing Top or Left centres the window on its owner, or on the work area; whatever is
// restored is kept at least 30 pixels on the work area. Failures are ignored; what was applied
// before one stays.
TStartupHints RestoreWindowPlacement(TPlacementWindow& window, const TSectionStore& store,
                                     std::string_view section, unsigned flags,
                                     std::string_view prefix = "");

// Centres the window on its owner when that is a visible form, else on the work area, and
// keeps it on the work area.
void CentreWindow(TPlacementWindow& window);

}  // namespace korvane
