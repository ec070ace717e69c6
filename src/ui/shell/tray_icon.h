#pragma once

#include <QIcon>
#include <QString>
#include <QSystemTrayIcon>
#include <array>
#include <string_view>

#include "midi/activity_views.h"

namespace korvane {

// The tray icon (TTrayAnimation): the program in the notification area, its icon one of eight
// pre-drawn activity states chosen by incoming + 2 x outgoing + 4 x translating. The icon is
// swapped only when the state changes. Without all eight icons there is no animation; without
// the idle one the program's icon stands in. Main thread.
class TTrayAnimation final : public QObject, public TTrayActivity {
  Q_OBJECT

 public:
  static constexpr int kStates = 8;
  static constexpr std::array<const char*, kStates> kIconFiles{
      ":/icons/tray_none.svg",      ":/icons/tray_in.svg",          ":/icons/tray_out.svg",
      ":/icons/tray_in_out.svg",    ":/icons/tray_none_trans.svg",  ":/icons/tray_in_trans.svg",
      ":/icons/tray_out_trans.svg", ":/icons/tray_in_out_trans.svg"};
  static constexpr qsizetype kToolTipLength = 62;

  explicit TTrayAnimation(QObject* parent = nullptr);

  // The program title, " V" and the version text, cut to 62 characters.
  static QString ToolTip(std::string_view versionText);

  void ShowActivity(bool incoming, bool outgoing, bool translating) override;
  // Shown only where the desktop has a notification area.
  void SetShown(bool shown);
  bool Shown() const { return icon_.isVisible(); }
  bool AnimationPossible() const { return animationPossible_; }
  int State() const { return state_; }
  // Counts the icon swaps, for the tests.
  int Swaps() const { return swaps_; }
  QSystemTrayIcon& Icon() { return icon_; }

 private:
  QSystemTrayIcon icon_;
  std::array<QIcon, kStates> icons_;
  bool animationPossible_ = true;
  int state_ = 0;
  int swaps_ = 0;
};

}  // namespace korvane
