/*
 * Answers message boxes when there is nobody to ask: the text goes to the stream, and the answer
 * is picked from the offered buttons by a fixed preference. Both box methods write first and
 * answer second, so that the answer's line follows its question. The buttons arrive as a bit mask,
 * and the order of the two preference tables alone decides which set bit wins.
 */
#include "app/headless_message_boxes.h"

#include <bit>
#include <ostream>
#include <string_view>

#include "app/terminal_text.h"
#include "base/text_helpers.h"

namespace korvane {

namespace {

const char* TypeName(TBoxType type) {
  switch (type) {
    case TBoxType::Warning:
      return "Warning";
    case TBoxType::Error:
      return "Error";
    case TBoxType::Information:
      return "Information";
    case TBoxType::Confirmation:
      return "Confirmation";
  }
  return "Message";
}

const char* ButtonName(TBoxButton button) {
  switch (button) {
    case kButtonOk:
      return "OK";
    case kButtonCancel:
      return "Cancel";
    case kButtonYes:
      return "Yes";
    case kButtonNo:
      return "No";
    case kButtonAbort:
      return "Abort";
    case kButtonRetry:
      return "Retry";
    case kButtonIgnore:
      return "Ignore";
  }
  return "?";
}

}  // namespace

TBoxButton THeadlessMessageBoxes::DelayedMessageBox(const std::string& text, TBoxType type,
                                                    unsigned buttons, int /*delayMs*/) {
  WriteText(text, type);
  return Answer(buttons);
}

TBoxButton THeadlessMessageBoxes::CheckBoxMessageBox(const std::string& text, TBoxType type,
                                                     unsigned buttons, bool& checked,
                                                     const std::string& checkText) {
  WriteText(text, type);
  out_ << (checked ? "[x] " : "[ ] ") << checkText << '\n';
  return Answer(buttons);
}

void THeadlessMessageBoxes::WriteText(const std::string& text, TBoxType type) {
  // Many texts already begin with their kind ("Error: Virtual MIDI bus …"): said once.
  const std::string prefix = std::string(TypeName(type)) + ":";
  // substr stops at the text's end, so a text shorter than the prefix, even an empty one, compares
  // unequal and gets the prefix.
  if (!SameText(std::string_view(text).substr(0, prefix.size()), prefix)) out_ << prefix << ' ';
  out_ << TerminalText(text) << '\n';
}

TBoxButton THeadlessMessageBoxes::Answer(unsigned buttons) {
  if (buttons == 0) buttons = kButtonOk;
  // One set bit leaves nothing to choose, so no "Answered" line is written.
  if (std::has_single_bit(buttons)) return static_cast<TBoxButton>(buttons);
  static constexpr TBoxButton kAgreeing[] = {kButtonYes, kButtonOk,     kButtonRetry, kButtonIgnore,
                                             kButtonNo,  kButtonCancel, kButtonAbort};
  static constexpr TBoxButton kRefusing[] = {kButtonNo, kButtonCancel, kButtonAbort, kButtonIgnore,
                                             kButtonOk, kButtonYes,    kButtonRetry};
  TBoxButton answer = kButtonOk;
  // With Yes, No and Cancel offered, the agreeing table gives Yes and the refusing one No.
  for (TBoxButton button : acceptQuestions_ ? kAgreeing : kRefusing) {
    if ((buttons & button) != 0) {
      answer = button;
      break;
    }
  }
  out_ << "Answered: " << ButtonName(answer) << '\n';
  return answer;
}

}  // namespace korvane
