/*
 * Draws a strip of line numbers beside a plain-text editor. The strip is a child widget that asks
 * the memo for its width and hands its paint events back to it, so the numbers follow the editor's
 * own block layout. A change of the block count, the digits, the minimum width or the visibility
 * ends in UpdateMargins, which reserves the left margin and puts the strip there. Scrolling and
 * repainting of the text reach the strip through updateRequest.
 */
#include "ui/shell/velk_memo.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <algorithm>

namespace korvane {

class TVelkMemo::TGutter final : public QWidget {
 public:
  explicit TGutter(TVelkMemo& memo) : QWidget(&memo), memo_(memo) {
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
  }
  QSize sizeHint() const override { return {memo_.GutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { memo_.PaintGutter(event); }

 private:
  TVelkMemo& memo_;
};

TVelkMemo::TVelkMemo(QWidget* parent) : QPlainTextEdit(parent), gutter_(new TGutter(*this)) {
  gutter_->hide();
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateMargins(); });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    if (!gutterVisible_) return;
    // A scroll shifts the numbers already drawn; otherwise the strip repaints the band of rows
    // that changed in the text.
    if (dy != 0) {
      gutter_->scroll(0, dy);
    } else {
      gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    }
  });
}

QString TVelkMemo::GutterText(int number, int leadingDigits) {
  leadingDigits = std::clamp(leadingDigits, 0, kMaxLeadingDigits);
  QString text = QString::number(number);
  // With 0 leading digits the shortest number is already longer than 0, so nothing is padded.
  if (text.size() <= leadingDigits) text = text.rightJustified(leadingDigits + 1, QLatin1Char('0'));
  return text;
}

void TVelkMemo::SetGutterVisible(bool visible) {
  gutterVisible_ = visible;
  gutter_->setVisible(visible);
  UpdateMargins();
}

void TVelkMemo::SetLeadingDigits(int digits) {
  leadingDigits_ = std::clamp(digits, 0, kMaxLeadingDigits);
  UpdateMargins();
}

void TVelkMemo::SetGutterMinimumWidth(int minimum) {
  minimumWidth_ = minimum;
  UpdateMargins();
}

int TVelkMemo::GutterWidth() const {
  if (!gutterVisible_) return 0;
  // The last line's number has the most characters, so its width fits the others too.
  const QString widest = GutterText(std::max(blockCount(), 1), leadingDigits_);
  const int needed = gutter_->fontMetrics().horizontalAdvance(widest) + 8;
  return std::max(minimumWidth_, needed);
}

void TVelkMemo::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect area = contentsRect();
  gutter_->setGeometry(area.left(), area.top(), GutterWidth(), area.height());
}

void TVelkMemo::UpdateMargins() {
  setViewportMargins(GutterWidth(), 0, 0, 0);
  const QRect area = contentsRect();
  gutter_->setGeometry(area.left(), area.top(), GutterWidth(), area.height());
  gutter_->update();
}

void TVelkMemo::PaintGutter(QPaintEvent* event) {
  QPainter painter(gutter_);
  painter.fillRect(event->rect(), palette().window());
  painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
  QTextBlock block = firstVisibleBlock();
  // The top margin is 0, so viewport and gutter share their y coordinates.
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  const int right = gutter_->width() - 4;
  // Lines past the end get no number: the loop ends with the document.
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    // Hidden blocks get no number, and a wrapped block gets one, beside its first row.
    if (block.isVisible() && top + height >= event->rect().top()) {
      painter.drawText(0, top, right, fontMetrics().height(), Qt::AlignRight | Qt::AlignVCenter,
                       GutterText(block.blockNumber() + 1, leadingDigits_));
    }
    top += height;
    block = block.next();
  }
}

}  // namespace korvane
