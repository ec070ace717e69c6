#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace korvane {

// The error window: collects error texts, one line per line of text, and comes forward (on top
// of the other windows, "Close" focused) whenever it is shown. Enter and Esc close it.
class TErrForm final : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kSeparator = "--------------------------";

  explicit TErrForm(QWidget* parent = nullptr);

  void AddText(const std::string& text);
  // The start of an operation: a separator after earlier errors; lines from now on are new.
  void Mark();
  bool HasNewLines() const { return lines_ > mark_; }
  // Shows the window and brings it forward.
  void ShowForward();

  int LineCount() const { return lines_; }
  QString Line(int index) const;

 private:
  void AppendLine(const QString& line);

  QPlainTextEdit* text_;
  QPushButton* close_;
  int lines_ = 0;
  int mark_ = 0;
};

// The program's one error window: made at the first error and freed when it closes, so that an
// error after closing starts a fresh, empty one; its placement stays in the user's settings.
// Main thread.
class TErrorWindow {
 public:
  ~TErrorWindow();

  // Makes the window when there is none, adds the text and shows the window.
  void AddError(const std::string& text);
  // Before an operation that may report errors ...
  void Mark();
  // ... and after it: shows the window when the operation added lines; true when it did.
  bool ShowIfNew();
  void Close();
  // None while there is no window.
  TErrForm* Form() const { return form_.get(); }

 private:
  void SavePlacement() const;

  std::unique_ptr<TErrForm> form_;
};

}  // namespace korvane
