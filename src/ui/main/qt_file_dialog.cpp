/*
 * Runs modal Qt dialogs, one for a file and one for a line of text, and returns no value when the
 * user cancels. The file dialog is set up completely from the description and the proposal before
 * it runs.
 */
#include "ui/main/qt_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QStringList>

#include "app/file_dialogs.h"
#include "ui/shell/qt_text.h"

namespace korvane {
namespace {

// "Description (patterns)" as Qt reads a filter; the patterns are separated by ";" in the
// filter strings and by blanks for Qt.
QStringList NameFilters(const TFileDialogSpec& dialog) {
  QStringList filters;
  for (const TFileFilter& filter : FileFilters(dialog.Filter)) {
    QString patterns = ShownText(filter.Patterns);
    // The description "Text" with the patterns "*.txt;*.log" becomes "Text (*.txt *.log)".
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString description = ShownText(filter.Description);
    // The description names its patterns already: Qt reads them from there.
    if (!description.contains(QLatin1Char('(')))
      description += QStringLiteral(" (%1)").arg(patterns);
    filters.append(description);
  }
  return filters;
}

}  // namespace

std::optional<std::string> RunFileDialog(QWidget* parent, const TFileDialogSpec& dialog,
                                         const TDialogProposal& proposal) {
  QFileDialog box(parent, ShownText(dialog.Title));
  box.setAcceptMode(dialog.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  box.setFileMode(dialog.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  box.setNameFilters(NameFilters(dialog));
  // Qt adds the suffix to a typed name that has none.
  if (!dialog.DefaultExtension.empty()) box.setDefaultSuffix(ShownText(dialog.DefaultExtension));
  // Qt's option is the negative one, hence the inversion: with AskOverwrite set, Qt asks its own
  // overwrite question.
  box.setOption(QFileDialog::DontConfirmOverwrite, !dialog.AskOverwrite);
  // The folder is set before the name, so that a bare file name is selected within it.
  if (!proposal.Folder.empty()) box.setDirectory(ShownText(proposal.Folder));
  if (!proposal.Name.empty()) box.selectFile(ShownText(proposal.Name));
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return std::nullopt;
  // Both file modes allow a single file, so the first one is the whole answer.
  return QDir::toNativeSeparators(box.selectedFiles().front()).toStdString();
}

std::optional<std::string> RunTextInput(QWidget* parent, const std::string& title,
                                        const std::string& prompt, const std::string& text) {
  bool ok = false;
  const QString entered = QInputDialog::getText(parent, ShownText(title), ShownText(prompt),
                                                QLineEdit::Normal, ShownText(text), &ok);
  // The flag tells a cancel from an accepted empty text, which is returned as an empty string.
  if (!ok) return std::nullopt;
  return entered.toStdString();
}

}  // namespace korvane
