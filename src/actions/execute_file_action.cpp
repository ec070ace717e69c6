/*
 * Starts a program or opens a file or URL named by the action's text. On execution the name and
 * parameters first have their variables filled in, then the name is resolved against the project's
 * folder and both go to the shell. An error while filling in variables stops the action before the
 * shell is called. Loading and saving keep the name first and the counted parameters after it.
 */
#include "actions/execute_file_action.h"

#include <vector>

#include "actions/variable_text_format.h"
#include "base/text_helpers.h"
#include "engine/event_records.h"
#include "engine/preset_handler.h"
#include "engine/translate_params.h"
#include "platform/shell.h"

namespace korvane {

namespace {

// Stand in when a record has no locals or no context, so that variables can still be formatted.
const TLocals kZeroLocals{};
const TGlobals kZeroGlobals{};

// The project file's path without its last component; empty for a project never saved.
std::string ProjectFolder(const TGlobalTranslateParams* context) {
  if (context == nullptr || context->Project == nullptr) return {};
  const std::string& fileName = context->Project->FileName;
  // Accepts either separator: "/music/live/set.kvpj" gives "/music/live".
  const size_t cut = fileName.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : fileName.substr(0, cut);
}

// A relative name is taken in the project's folder; a name without a folder that is not there
// is left to the shell, which looks it up as a command. URLs stay as they are.
std::string ResolveFile(const std::string& expanded, const std::string& folder, TShell* shell) {
  if (IsUrl(expanded)) return expanded;
  std::string file = JoinPath(folder, expanded);
  // With the folder "/music/live", "player" becomes "/music/live/player" if that exists and
  // otherwise stays "player". "tools/player" contains a separator, so it keeps the joined path
  // even when nothing is there.
  const bool bareName = !expanded.empty() && !IsAbsolutePath(expanded) &&
                        expanded.find_first_of("/\\") == std::string::npos;
  if (bareName && shell != nullptr && !shell->FileExists(file)) return expanded;
  return file;
}

bool HasBlank(std::string_view text) {
  for (char c : text) {
    // Without the cast, bytes of non-ASCII letters would be negative where char is signed and
    // would count as blanks.
    if (static_cast<unsigned char>(c) <= ' ') return true;
  }
  return false;
}

}  // namespace

void TTransExecuteFileAction::Assign(const TTransAction& source) {
  TTransFileOutActionBase::Assign(source);
  if (const auto* execute = dynamic_cast<const TTransExecuteFileAction*>(&source))
    Parameters = execute->Parameters;
}

std::unique_ptr<TTransAction> TTransExecuteFileAction::Clone() const {
  auto copy = std::make_unique<TTransExecuteFileAction>(IsIncoming);
  copy->Assign(*this);
  return copy;
}

std::string TTransExecuteFileAction::SaveToString() const {
  return TTransFileOutActionBase::SaveToString() + WriteCounted(Parameters);
}

size_t TTransExecuteFileAction::LoadFromString(std::string_view text) {
  auto [name, nameUsed] = ReadFileName(text);
  // Reading positions count from 1: if the name used 20 characters, the parameters start at 21.
  // Both parts are read before either member changes, so an exception from a read leaves the
  // action as it was.
  auto [parameters, parametersUsed] = ReadCounted(text, nameUsed + 1);
  FileName = std::move(name);
  Parameters = std::move(parameters);
  return nameUsed + parametersUsed;
}

std::string TTransExecuteFileAction::GetDescription() const {
  // The colon also ends a drive prefix, so "C:tool.exe" is shown as "tool.exe". Variables appear
  // unexpanded here.
  const size_t cut = FileName.find_last_of("\\:/");
  const std::string shown = cut == std::string::npos ? FileName : FileName.substr(cut + 1);
  if (shown.empty()) return "Start/show [no file set]";
  return "Start/show " + shown + (Parameters.empty() ? "" : " " + Parameters);
}

bool TTransExecuteFileAction::ExecuteOutgoing(TTransExecRec& record) {
  TGlobalTranslateParams* context = record.Context;
  // True only with a context, which is why the logging blocks below use it without another null
  // check.
  const bool logging = context != nullptr && context->IsLogging();
  const TLocals& locals = record.Locals != nullptr ? *record.Locals : kZeroLocals;
  const TGlobals& globals = context != nullptr ? context->Globals : kZeroGlobals;
  TShell* shell = GetShell();

  std::vector<std::string> errors;
  std::string file = ResolveFile(FormatVariableText(FileName, locals, globals, &errors),
                                 ProjectFolder(context), shell);
  // A name that already contains a quote is left alone. The added quotes show in the log; the
  // shell gets the name after TrimAndUnquote.
  if (HasBlank(file) && file.find('"') == std::string::npos) file = "\"" + file + "\"";
  const std::string parameters = FormatVariableText(Parameters, locals, globals, &errors);

  if (!errors.empty()) {
    if (logging) {
      std::string line = "Error parsing filename \"" + FileName + "\"";
      if (!Parameters.empty()) line += " and parameters \"" + Parameters + "\"";
      context->LogOut(record, line + ":");
      for (const std::string& error : errors)
        context->Log("  " + error);
    }
    return false;
  }

  std::string reason;
  // Without a shell this is false and the reason stays empty, so only the "Cannot execute" line is
  // logged.
  const bool done = shell != nullptr && shell->Open(TrimAndUnquote(file), parameters, &reason);
  if (logging) {
    context->LogOut(record,
                    (done ? "Executed " : "Error: Cannot execute ") + file + " " + parameters);
    if (!reason.empty()) context->LogOut(record, "Reported error: " + reason);
  }
  return done;
}

}  // namespace korvane
