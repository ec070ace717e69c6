/*
 * Appends log lines to a read-only memo and scrolls to them separately. LogLine writes into the
 * document, raises appended_ and starts the timer; the timer's ticks call Follow until one finds
 * no new line. Closing and destruction both go through Closed, which reports to OnClosed once per
 * showing.
 */
#include "ui/monitor/log_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <utility>

#include "app/program_identity.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/velk_memo.h"

namespace korvane {
namespace {

QFont LogFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(13);
  return font;
}

}  // namespace

TLoggerForm::TLoggerForm(QWidget* parent)
    : QWidget(parent, Qt::Window),
      memo_(new TVelkMemo(this)),
      dump_(new QPushButton(tr("Dump Global Variables"), this)),
      pause_(new QCheckBox(tr("Pause"), this)) {
  setObjectName(QStringLiteral("LogWindow"));
  setWindowTitle(QStringLiteral("Log Window - %1").arg(QString::fromUtf8(kProgramTitle)));
  memo_->setObjectName(QStringLiteral("Memo"));
  memo_->setReadOnly(true);
  memo_->setFont(LogFont());
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // With undo on, the document would also record each appended line in its history.
  memo_->setUndoRedoEnabled(false);
  memo_->SetGutterVisible(true);
  memo_->SetLeadingDigits(5);
  memo_->SetGutterMinimumWidth(43);

  auto* clear = new QPushButton(tr("Clear"), this);
  clear->setObjectName(QStringLiteral("Clear"));
  dump_->setObjectName(QStringLiteral("DumpGlobals"));
  dump_->setEnabled(false);
  pause_->setObjectName(QStringLiteral("Pause"));
  pause_->setToolTip(tr("Keep the view where it is; lines still arrive"));
  auto* close = new QPushButton(tr("Close"), this);
  close->setObjectName(QStringLiteral("Close"));

  auto* bar = new QHBoxLayout;
  bar->addWidget(clear);
  bar->addWidget(dump_);
  bar->addWidget(pause_);
  bar->addStretch(1);
  bar->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo_, 1);
  layout->addLayout(bar);

  // A cleared document still holds one empty block, so empty_ has to be set along with it.
  connect(clear, &QPushButton::clicked, this, [this] {
    memo_->clear();
    empty_ = true;
  });
  connect(dump_, &QPushButton::clicked, this, [this] {
    if (dumpHandler_) dumpHandler_();
  });
  // The timer may have stopped during the pause, so the view catches up here and not at a tick.
  connect(pause_, &QCheckBox::toggled, this, [this](bool paused) {
    if (!paused) Follow();
  });
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  follow_.setInterval(kFollowMs);
  // Lines at 0, 10 and 20 ms cause one scroll at about 30 ms; the tick at 60 ms finds appended_
  // false and stops the timer. During a pause the flag is still consumed.
  connect(&follow_, &QTimer::timeout, this, [this] {
    // Stops at a tick that follows no new line.
    if (!std::exchange(appended_, false)) {
      follow_.stop();
      return;
    }
    if (!pause_->isChecked()) Follow();
  });
  resize(600, 400);
}

// Runs while the members, OnClosed among them, still exist. After an ordinary close closed_ is
// already true and nothing is reported again.
TLoggerForm::~TLoggerForm() {
  Closed();
}

void TLoggerForm::LogLine(std::string_view line) {
  // Through a cursor of the document, not the view's: the view moves only when it follows.
  QTextCursor end(memo_->document());
  end.movePosition(QTextCursor::End);
  // The first line fills the block an empty document already has; a new block here would leave a
  // blank line on top.
  if (!empty_) end.insertBlock();
  end.insertText(ShownText(line));
  empty_ = false;
  appended_ = true;
  if (!follow_.isActive()) follow_.start();
}

void TLoggerForm::SetDumpHandler(std::function<void()> dump) {
  dumpHandler_ = std::move(dump);
  dump_->setEnabled(static_cast<bool>(dumpHandler_));
}

int TLoggerForm::LineCount() const {
  // blockCount is 1 even for an empty document, hence the flag.
  return empty_ ? 0 : memo_->document()->blockCount();
}

// An index outside the document finds an invalid block, whose text is empty.
QString TLoggerForm::Line(int index) const {
  return memo_->document()->findBlockByNumber(index).text();
}

void TLoggerForm::Follow() {
  QTextCursor last(memo_->document());
  last.movePosition(QTextCursor::End);
  // At the end of a long line the cursor would pull the unwrapped view to the right.
  last.movePosition(QTextCursor::StartOfBlock);
  memo_->setTextCursor(last);
  memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

void TLoggerForm::closeEvent(QCloseEvent* event) {
  Closed();
  QWidget::closeEvent(event);
}

// Showing the window again arms OnClosed for the next close.
void TLoggerForm::showEvent(QShowEvent* event) {
  closed_ = false;
  QWidget::showEvent(event);
}

void TLoggerForm::Closed() {
  // The flag is set before the handler runs, so a close from within the handler does not call it
  // twice.
  if (std::exchange(closed_, true)) return;
  if (OnClosed) OnClosed();
}

}  // namespace korvane
