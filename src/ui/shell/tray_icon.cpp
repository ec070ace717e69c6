/*
 * Loads one icon per activity state and swaps the tray icon as the activity changes. The
 * constructor settles whether animation is possible; if an icon file is missing, ShowActivity
 * returns at once and the icon set at construction stays.
 */
#include "ui/shell/tray_icon.h"

#include <QFile>
#include <string>

#include "app/program_identity.h"
#include "ui/shell/icon_resources.h"

namespace korvane {

TTrayAnimation::TTrayAnimation(QObject* parent) : QObject(parent), icon_(this) {
  for (int i = 0; i < kStates; ++i) {
    const QString file = QString::fromLatin1(kIconFiles[i]);
    if (QFile::exists(file)) {
      icons_[i] = QIcon(file);
    } else {
      animationPossible_ = false;
    }
  }
  if (icons_[0].isNull()) icons_[0] = ProgramIcon();
  icon_.setIcon(icons_[0]);
  icon_.setToolTip(ToolTip(VersionText()));
}

QString TTrayAnimation::ToolTip(std::string_view versionText) {
  const std::string text = std::string(kProgramTitle) + " V" + std::string(versionText);
  // Cut after decoding, so the limit counts QString characters and cannot split a UTF-8 sequence.
  return QString::fromUtf8(text).left(kToolTipLength);
}

void TTrayAnimation::ShowActivity(bool incoming, bool outgoing, bool translating) {
  if (!animationPossible_) return;
  // The sum is the index into kIconFiles: incoming and translating without outgoing give 1 + 0 + 4
  // = 5, which is tray_in_trans.svg.
  const int state = (incoming ? 1 : 0) + (outgoing ? 2 : 0) + (translating ? 4 : 0);
  if (state == state_) return;
  state_ = state;
  ++swaps_;
  icon_.setIcon(icons_[state]);
}

void TTrayAnimation::SetShown(bool shown) {
  icon_.setVisible(shown && QSystemTrayIcon::isSystemTrayAvailable());
}

}  // namespace korvane
