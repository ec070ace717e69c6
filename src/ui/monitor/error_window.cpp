/*
 * Collects error texts in a modeless window that stays on top and exists only from the first error
 * until it is closed. TErrorWindow creates the form when AddError needs one, and after a close the
 * next error starts with an empty form. The form counts its lines, and Mark notes that count, so
 * that errors added later can be told from those already there.
 */
#include "ui/monitor/error_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/user_placement.h"
#include "ui/shell/qt_placement_window.h"
#include "ui/shell/qt_text.h"

namespace korvane {

TErrForm::TErrForm(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      text_(new QPlainTextEdit(this)),
      close_(new QPushButton(tr("Close"), this)) {
  setObjectName(QStringLiteral("ErrorWindow"));
  setWindowTitle(tr("Errors"));
  setModal(false);
  text_->setObjectName(QStringLiteral("Errors"));
  text_->setReadOnly(true);
  text_->setFocusPolicy(Qt::NoFocus);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  close_->setObjectName(QStringLiteral("Close"));
  close_->setDefault(true);
  close_->setAutoDefault(true);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr(" The following errors occured:"), this));
  layout->addWidget(text_, 1);
  layout->addLayout(buttons);
  resize(480, 260);
}

void TErrForm::AddText(const std::string& text) {
  // A text with one line break, such as "a\nb", adds two lines, and an empty text still adds one.
  const QStringList lines = ShownText(text).split(QLatin1Char('\n'));
  for (const QString& line : lines)
    AppendLine(line);
}

void TErrForm::Mark() {
  // The separator is appended before the count is noted, so it lies within the marked part: three
  // lines become four, and mark_ is 4.
  if (lines_ > 0) AppendLine(QString::fromLatin1(kSeparator));
  mark_ = lines_;
}

void TErrForm::ShowForward() {
  show();
  raise();
  activateWindow();
  // The text box takes no focus, so the button gets it and the keyboard can close the window.
  close_->setFocus();
}

QString TErrForm::Line(int index) const {
  return text_->document()->findBlockByNumber(index).text();
}

void TErrForm::AppendLine(const QString& line) {
  text_->appendPlainText(line);
  ++lines_;
}

TErrorWindow::~TErrorWindow() {
  Close();
}

void TErrorWindow::AddError(const std::string& text) {
  if (form_ == nullptr) {
    // A window of its own, not a child of the main window: errors come before and after it.
    form_ = std::make_unique<TErrForm>();
    TQtPlacementWindow placed(*form_);
    RestoreUserPlacement(placed, kErrorWindowSection, kSizeAndPosition);
    // Freed once its closing is over, not inside it.
    QObject::connect(form_.get(), &QDialog::finished, form_.get(), [this] {
      // The placement is read from form_, so it must be saved before release empties the pointer.
      // From then on AddError creates a new form, even while the old one still waits for its
      // deletion.
      SavePlacement();
      form_.release()->deleteLater();
    });
  }
  form_->AddText(text);
  form_->ShowForward();
}

void TErrorWindow::Mark() {
  if (form_ != nullptr) form_->Mark();
}

bool TErrorWindow::ShowIfNew() {
  if (form_ == nullptr || !form_->HasNewLines()) return false;
  form_->ShowForward();
  return true;
}

void TErrorWindow::Close() {
  if (form_ == nullptr) return;
  // Destroying the form directly does not emit finished, so the handler set in AddError does not
  // run and the placement is saved here.
  SavePlacement();
  form_.reset();
}

void TErrorWindow::SavePlacement() const {
  // The form must exist here; both callers save before they give it up.
  const TQtPlacementWindow placed(*form_);
  SaveUserPlacement(placed, kErrorWindowSection, kSizeAndPosition);
}

}  // namespace korvane
