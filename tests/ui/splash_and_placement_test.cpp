/*
 * Drives the About command and the error window through real widgets: a click must destroy the
 * splash, and a geometry set by hand must survive closing and the next error.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "app/temp_config_home.h"
#include "main_window_fixture.h"
#include "qt_patience.h"
#include "ui/monitor/error_window.h"
#include "ui/shell/splash_window.h"

namespace korvane {
namespace {

using test::ProcessEventsUntil;

class About : public test::MainWindowTest {};

TEST_F(About, ShowsTheSplashWithoutItsTimerUntilClicked) {
  ASSERT_TRUE(Trigger("About"));
  QPointer<TSplashWindow> about = window->findChild<TSplashWindow*>();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  EXPECT_FALSE(about->TimerRunning());
  QTest::mouseClick(about, Qt::LeftButton);
  // The QPointer turns null only when the widget is destroyed, so merely hiding the splash would
  // not end this wait.
  EXPECT_TRUE(ProcessEventsUntil([&] { return about.isNull(); }));
}

// The error window's placement stays in the user's settings from one window to the next.
TEST(ErrorWindowPlacement, ComesBackAfterClosing) {
  // Declared before the window, so it is destroyed after it.
  test::TTempConfigHome config;
  TErrorWindow errors;
  errors.AddError("first");
  const QRect placed(60, 70, 420, 230);
  errors.Form()->setGeometry(placed);
  errors.Close();
  errors.AddError("second");
  EXPECT_EQ(errors.Form()->geometry(), placed);
}

}  // namespace
}  // namespace korvane
