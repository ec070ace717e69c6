/*
 * Stacks the texts that ExImHelpText gives for the kind of transfer above a check box and the OK
 * and Cancel buttons. Ask runs the dialog and hands the state of the check box back to its caller;
 * nothing is stored here.
 */
#include "ui/main/export_import_help.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/shell/qt_text.h"

namespace korvane {
namespace {

// The break goes in front of a line, and only once there is text, so the result neither starts nor
// ends with an added one: "A", "B" gives "A\nB".
QString Joined(const std::vector<std::string_view>& lines) {
  QString text;
  for (std::string_view line : lines) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += ShownText(line);
  }
  return text;
}

constexpr int kTextWidth = 400;

QLabel* Label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setMinimumWidth(kTextWidth);
  return label;
}

}  // namespace

TExImHelp::TExImHelp(TSettingsTransfer kind, bool dontShowAgain, QWidget* owner)
    : QDialog(owner), dontShow_(nullptr) {
  const TExImHelpText text = ExImHelpText(kind);
  setObjectName(QStringLiteral("ExImHelp"));
  setWindowTitle(ShownText(text.Title));
  auto* layout = new QVBoxLayout(this);
  QLabel* title = Label(ShownText(text.Title), this);
  QFont bold = title->font();
  bold.setBold(true);
  // The title is scaled from the label's own font, so a 10 point font gives 14 points.
  bold.setPointSizeF(bold.pointSizeF() * 1.4);
  title->setFont(bold);
  layout->addWidget(title);
  layout->addWidget(Label(Joined(text.Lines), this));
  layout->addWidget(Label(Joined(text.Contents), this));
  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::StyledPanel);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->addWidget(Label(ShownText(text.Hint), panel));
  layout->addWidget(panel);
  layout->addWidget(Label(ShownText(text.Continue), this));
  dontShow_ = new QCheckBox(ShownText(text.DontShowAgain), this);
  dontShow_->setChecked(dontShowAgain);
  layout->addWidget(dontShow_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Enter in the dialog then means OK.
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // As high as the text needs.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TExImHelp::DontShowAgain() const {
  return dontShow_->isChecked();
}

// Cancel gives no value even if the box was ticked, so a caller can tell it from OK with the box
// clear, which gives false.
std::optional<bool> TExImHelp::Ask(QWidget* owner, TSettingsTransfer kind, bool dontShowAgain) {
  TExImHelp help(kind, dontShowAgain, owner);
  if (help.exec() != QDialog::Accepted) return std::nullopt;
  return help.DontShowAgain();
}

}  // namespace korvane
