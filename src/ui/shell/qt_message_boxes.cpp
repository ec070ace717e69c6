/*
 * Shows the program's questions as modal Qt boxes and translates button masks between the two
 * sides. Both public methods build a box and hand it to Run, which sets the buttons, blocks in
 * exec() and maps the clicked button back to a mask bit. A result that is not among the requested
 * buttons is answered by EscapeAnswer instead.
 */
#include "ui/shell/qt_message_boxes.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <utility>

#include "app/program_identity.h"
#include "ui/shell/qt_text.h"

namespace korvane {
namespace {

// Above this a delay disables the buttons; below it nobody could click that early anyway.
constexpr int kShortestDelayMs = 100;

// Run reads this table both ways: mask bits to Qt buttons before the box opens, and the clicked Qt
// button back to its bit afterwards.
constexpr std::array<std::pair<TBoxButton, QMessageBox::StandardButton>, 7> kButtons{{
    {kButtonOk, QMessageBox::Ok},
    {kButtonCancel, QMessageBox::Cancel},
    {kButtonYes, QMessageBox::Yes},
    {kButtonNo, QMessageBox::No},
    {kButtonAbort, QMessageBox::Abort},
    {kButtonRetry, QMessageBox::Retry},
    {kButtonIgnore, QMessageBox::Ignore},
}};

QMessageBox::Icon BoxIcon(TBoxType type) {
  switch (type) {
    case TBoxType::Warning:
      return QMessageBox::Warning;
    case TBoxType::Error:
      return QMessageBox::Critical;
    case TBoxType::Information:
      return QMessageBox::Information;
    case TBoxType::Confirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// Pressing Esc or closing the box answers with the refusing button it has.
TBoxButton EscapeAnswer(unsigned buttons) {
  // The order ranks the answers, and the first one present in the mask wins: Yes with No gives No,
  // Retry with Cancel gives Cancel, Abort with Retry and Ignore gives Abort.
  for (TBoxButton button : {kButtonCancel, kButtonNo, kButtonAbort, kButtonIgnore, kButtonOk}) {
    if ((buttons & button) != 0) return button;
  }
  return kButtonOk;
}

// Works on the buttons the box has at the time of the call, so Run must set the standard buttons
// first. A delay of 100 ms or less leaves them enabled.
void DisableButtonsFor(QMessageBox& box, int delayMs) {
  if (delayMs <= kShortestDelayMs) return;
  const QList<QAbstractButton*> buttons = box.buttons();
  for (QAbstractButton* button : buttons)
    button->setEnabled(false);
  // Counted from when the box is on screen: the timer starts with its event loop.
  QTimer::singleShot(delayMs, &box, [&box] {
    // The box is also the timer's context, so this does not run if the box is destroyed before the
    // delay ends.
    const QList<QAbstractButton*> shown = box.buttons();
    for (QAbstractButton* button : shown)
      button->setEnabled(true);
  });
}

}  // namespace

TBoxButton TQtMessageBoxes::DelayedMessageBox(const std::string& text, TBoxType type,
                                              unsigned buttons, int delayMs) {
  QMessageBox box(BoxIcon(type), QString::fromUtf8(kProgramTitle), ShownText(text),
                  QMessageBox::NoButton, parent_ ? parent_() : nullptr);
  return Run(box, buttons, delayMs);
}

TBoxButton TQtMessageBoxes::CheckBoxMessageBox(const std::string& text, TBoxType type,
                                               unsigned buttons, bool& checked,
                                               const std::string& checkText) {
  QMessageBox box(BoxIcon(type), QString::fromUtf8(kProgramTitle), ShownText(text),
                  QMessageBox::NoButton, parent_ ? parent_() : nullptr);
  // Owned by the box.
  auto* check = new QCheckBox(ShownText(checkText));
  // The caller's flag is the starting state here and receives the final state after Run, whichever
  // button gave the answer.
  check->setChecked(checked);
  box.setCheckBox(check);
  const TBoxButton answer = Run(box, buttons, 0);
  checked = check->isChecked();
  return answer;
}

TBoxButton TQtMessageBoxes::Run(QMessageBox& box, unsigned buttons, int delayMs) {
  // An empty mask becomes OK, so the box has a button to close it with.
  if (buttons == 0) buttons = kButtonOk;
  QMessageBox::StandardButtons standard;
  for (const auto& [button, qtButton] : kButtons) {
    if ((buttons & button) != 0) standard |= qtButton;
  }
  box.setStandardButtons(standard);
  // Keeps Qt from taking engine text that looks like markup for rich text.
  box.setTextFormat(Qt::PlainText);
  DisableButtonsFor(box, delayMs);
  const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const auto& [button, qtButton] : kButtons) {
    if (qtButton == clicked && (buttons & button) != 0) return button;
  }
  return EscapeAnswer(buttons);
}

}  // namespace korvane
