#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "actions/file_out_action.h"

namespace korvane {

// "ExF1": starts a program or opens a document, folder or URL through the process-wide shell.
// The file name and the parameters may embed variables (FormatVariableText); a relative file
// name is taken in the project's folder.
class TTransExecuteFileAction : public TTransFileOutActionBase {
 public:
  explicit TTransExecuteFileAction(bool incoming) : TTransFileOutActionBase(incoming) {}

  void Assign(const TTransAction& source) override;
  std::unique_ptr<TTransAction> Clone() const override;
  std::string SaveToString() const override;
  size_t LoadFromString(std::string_view text) override;
  std::string GetDescription() const override;
  // Main thread. True when the shell took the request.
  bool ExecuteOutgoing(TTransExecRec& record) override;
  int GetKind() const override { return kKindExecuteFile; }
  std::string_view GetTag() const override { return "ExF1"; }

  std::string Parameters;
};

}  // namespace korvane
