#include <gtest/gtest.h>

#include <QDirIterator>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "ui/shell/icon_resources.h"

namespace korvane {
namespace {

// An SVG icon without the SVG icon engine is not null, yet draws nothing: every icon of the
// resources must put pixels on a transparent image at the sizes the GUI uses.
TEST(Icons, EveryResourceIconRenders) {
  int icons = 0;
  QDirIterator files(QStringLiteral(":/icons"), QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    ++icons;
    const QIcon icon(file);
    for (const int size : {16, 32}) {
      const QImage image = icon.pixmap(size, size).toImage();
      ASSERT_FALSE(image.isNull()) << file.toStdString() << " at " << size;
      int painted = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
          painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
      }
      EXPECT_GT(painted, size * size / 8) << file.toStdString() << " at " << size;
    }
  }
  EXPECT_GE(icons, 20);
  EXPECT_FALSE(ProgramIcon().pixmap(48, 48).isNull());
}

}  // namespace
}  // namespace korvane
