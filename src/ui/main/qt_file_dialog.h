#pragma once

#include <optional>
#include <string>

class QWidget;

namespace korvane {

struct TDialogProposal;
struct TFileDialogSpec;

// The open or save dialog `dialog` describes, over `parent`, opened where `proposal` says;
// the chosen file, none when cancelled.
std::optional<std::string> RunFileDialog(QWidget* parent, const TFileDialogSpec& dialog,
                                         const TDialogProposal& proposal);

// An input box; the text entered, none when cancelled.
std::optional<std::string> RunTextInput(QWidget* parent, const std::string& title,
                                        const std::string& prompt, const std::string& text);

}  // namespace korvane
