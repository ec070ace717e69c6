#pragma once

#include <iosfwd>
#include <string>

#include "app/message_boxes.h"

namespace korvane {

// The boxes of a run without a screen: nobody is asked. Each box writes its type and text to
// `out` ("Error: ..."; the type left out when the text begins with it, line breaks of the text
// kept, CR LF written as LF) and answers at once:
// - a box that offers no choice (OK alone, or a single button) gets that button;
// - a question gets the agreeing answer (Yes, else OK, else Retry, else Ignore) when
//   `acceptQuestions`, else the refusing one (No, else Cancel, else Abort, else Ignore), and
//   the other kind only when the box offers none of these; the answer is written on a line of
//   its own ("Answered: No"). Refusing is the default, so that an unattended run
//   opens no documents and changes nothing that nobody asked for.
// Check boxes keep the state they were given. Delays do not apply: nobody could click early.
class THeadlessMessageBoxes final : public TMessageBoxes {
 public:
  explicit THeadlessMessageBoxes(std::ostream& out, bool acceptQuestions = false)
      : out_(out), acceptQuestions_(acceptQuestions) {}

  TBoxButton DelayedMessageBox(const std::string& text, TBoxType type, unsigned buttons,
                               int delayMs) override;
  TBoxButton CheckBoxMessageBox(const std::string& text, TBoxType type, unsigned buttons,
                                bool& checked, const std::string& checkText) override;

 private:
  void WriteText(const std::string& text, TBoxType type);
  TBoxButton Answer(unsigned buttons);

  std::ostream& out_;
  bool acceptQuestions_;
};

}  // namespace korvane
