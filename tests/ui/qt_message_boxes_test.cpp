#include "ui/shell/qt_message_boxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <bit>
#include <chrono>
#include <functional>

#include "qt_patience.h"

namespace korvane {
namespace {

// Answers the box that the next call opens: `act` runs on the shown box, on Qt's loop, until
// it returns true (it may wait for the box that way).
class BoxAnswerer {
 public:
  explicit BoxAnswerer(std::function<bool(QMessageBox&)> act) : act_(std::move(act)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box != nullptr && box->isVisible() && act_(*box)) timer_.stop();
    });
    timer_.start();
  }

 private:
  std::function<bool(QMessageBox&)> act_;
  QTimer timer_;
};

bool AllEnabled(QMessageBox& box, bool enabled) {
  const QList<QAbstractButton*> buttons = box.buttons();
  for (QAbstractButton* button : buttons) {
    if (button->isEnabled() != enabled) return false;
  }
  return !buttons.empty();
}

TEST(QtMessageBoxes, ButtonsAndAnswers) {
  struct TCase {
    unsigned Buttons;
    QMessageBox::StandardButton Click;
    TBoxButton Answer;
  };
  const TCase cases[] = {
      {kButtonOk, QMessageBox::Ok, kButtonOk},
      {kButtonYes | kButtonNo, QMessageBox::No, kButtonNo},
      {kButtonYes | kButtonNo | kButtonCancel, QMessageBox::Yes, kButtonYes},
      {kButtonAbort | kButtonRetry | kButtonIgnore, QMessageBox::Retry, kButtonRetry},
      {0, QMessageBox::Ok, kButtonOk},  // a box always has a button
  };
  TQtMessageBoxes boxes;
  for (const TCase& c : cases) {
    QString text;
    QString title;
    int buttonCount = 0;
    BoxAnswerer answer([&](QMessageBox& box) {
      text = box.text();
      title = box.windowTitle();
      buttonCount = static_cast<int>(box.buttons().size());
      box.button(c.Click)->click();
      return true;
    });
    EXPECT_EQ(boxes.DelayedMessageBox("Line one\r\nLine two", TBoxType::Confirmation, c.Buttons, 0),
              c.Answer);
    EXPECT_EQ(text, QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(title, QStringLiteral("Velk's Korvane Pro"));
    EXPECT_EQ(buttonCount, std::max(std::popcount(c.Buttons), 1));
  }
}

// Above 100 ms the buttons take no click until the delay has passed; at 100 ms or less they
// are usable at once.
TEST(QtMessageBoxes, ALongDelayDisablesTheButtonsUntilItHasPassed) {
  TQtMessageBoxes boxes;
  bool disabledFirst = false;
  BoxAnswerer answer([&](QMessageBox& box) {
    if (!disabledFirst) {
      disabledFirst = AllEnabled(box, false);
      if (!disabledFirst) return true;  // the box failed the test: end it below
    }
    if (!AllEnabled(box, true)) return false;
    box.button(QMessageBox::Yes)->click();
    return true;
  });
  QTimer rescue;  // a box whose buttons stay disabled must not hang the test
  QObject::connect(&rescue, &QTimer::timeout, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  rescue.start(std::chrono::milliseconds(test::kPatience).count());
  EXPECT_EQ(boxes.DelayedMessageBox("Sure?", TBoxType::Confirmation, kButtonYes | kButtonNo, 300),
            kButtonYes);
  EXPECT_TRUE(disabledFirst);

  bool enabledAtOnce = false;
  BoxAnswerer quick([&](QMessageBox& box) {
    enabledAtOnce = AllEnabled(box, true);
    box.button(QMessageBox::Ok)->click();
    return true;
  });
  boxes.DelayedMessageBox("Short", TBoxType::Information, kButtonOk, 100);
  EXPECT_TRUE(enabledAtOnce);
}

TEST(QtMessageBoxes, TheCheckBoxStartsAsGivenAndReportsItsState) {
  TQtMessageBoxes boxes;
  for (const bool initially : {false, true}) {
    bool shownChecked = !initially;
    QString caption;
    BoxAnswerer answer([&](QMessageBox& box) {
      shownChecked = box.checkBox()->isChecked();
      caption = box.checkBox()->text();
      box.checkBox()->setChecked(!initially);
      box.button(QMessageBox::Ok)->click();
      return true;
    });
    bool checked = initially;
    EXPECT_EQ(boxes.CheckBoxMessageBox("Careful", TBoxType::Warning, kButtonOk, checked,
                                       "Do not show this warning again"),
              kButtonOk);
    EXPECT_EQ(shownChecked, initially);
    EXPECT_EQ(caption, QStringLiteral("Do not show this warning again"));
    EXPECT_EQ(checked, !initially);
  }
}

// Esc on a question answers with its refusing button.
TEST(QtMessageBoxes, ClosingTheBoxRefuses) {
  TQtMessageBoxes boxes;
  BoxAnswerer answer([](QMessageBox& box) {
    box.reject();
    return true;
  });
  EXPECT_EQ(boxes.DelayedMessageBox("Save?", TBoxType::Confirmation,
                                    kButtonYes | kButtonNo | kButtonCancel, 0),
            kButtonCancel);
}

}  // namespace
}  // namespace korvane
