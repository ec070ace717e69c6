#pragma once

#include <QPlainTextEdit>

namespace korvane {

// The program's text editor control: a plain-text editor with an optional gutter that numbers
// the visible lines (the log window's and the rules page's). Main thread.
class TVelkMemo final : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr int kMaxLeadingDigits = 8;

  explicit TVelkMemo(QWidget* parent = nullptr);

  // The gutter's text for a line number: a number of at most `leadingDigits` digits is padded
  // with zeros to `leadingDigits` + 1 digits (with 5, 12 reads "000012"); longer ones stand
  // as they are. `leadingDigits` is kept between 0 and 8.
  static QString GutterText(int number, int leadingDigits);

  void SetGutterVisible(bool visible);
  bool GutterVisible() const { return gutterVisible_; }
  void SetLeadingDigits(int digits);
  int LeadingDigits() const { return leadingDigits_; }
  // The gutter's width: at least `minimum` pixels, wider when its numbers need it.
  void SetGutterMinimumWidth(int minimum);
  int GutterWidth() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class TGutter;
  friend class TGutter;

  void UpdateMargins();
  void PaintGutter(QPaintEvent* event);

  TGutter* gutter_;
  bool gutterVisible_ = false;
  int leadingDigits_ = 0;
  int minimumWidth_ = 0;
};

}  // namespace korvane
