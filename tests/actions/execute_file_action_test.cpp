/*
 * Tests the action that starts a program, document or address. Its text form is checked first:
 * reading, writing, describing and copying. The fixture then installs a recording shell and a
 * saved project, so that executing an action shows the whole path: variables in the file name and
 * parameters are expanded, the name is resolved against the project's folder, the request goes to
 * the shell and the outcome is logged. Nothing is really started; the shell keeps the requests and
 * can be told to refuse them.
 */
#include "actions/execute_file_action.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "actions/action_registration.h"
#include "base/errors.h"
#include "engine/action_registry.h"
#include "engine/event_records.h"
#include "engine/none_action.h"
#include "engine/preset_handler.h"
#include "engine/translate_params.h"
#include "platform/fake/recording_shell.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

using test::TRecordingLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TRequest = TRecordingShell::TRequest;

// Builds an outgoing action from its two fields directly, without going through the text form.
std::unique_ptr<TTransExecuteFileAction> Make(std::string_view file, std::string_view params) {
  auto action = std::make_unique<TTransExecuteFileAction>(false);
  action->FileName = file;
  action->Parameters = params;
  return action;
}

TEST(ExecuteFileActionText, IsRegisteredUnderItsTag) {
  RegisterAllActions();
  std::unique_ptr<TTransAction> action = CreateAction("ExF10001a0000", false);
  ASSERT_NE(dynamic_cast<TTransExecuteFileAction*>(action.get()), nullptr);
  EXPECT_EQ(action->LoadFromString("ExF10001a0000"), std::string_view("ExF10001a0000").size());
}

TEST(ExecuteFileActionText, ReadsWritesAndDescribes) {
  struct TCase {
    std::string text;
    std::string description;
  };
  const TCase cases[] = {
      {"ExF1000Bnotepad.exe0000", "Start/show notepad.exe"},
      {"ExF10010C:\\Tools\\run.exe0007-a %pp%", "Start/show run.exe -a %pp%"},
      {"ExF10007C:x.exe0000", "Start/show x.exe"},
      {"ExF1000E/usr/bin/xterm0002-e", "Start/show xterm -e"},
      {"ExF10009C:\\Tools\\0002-a", "Start/show [no file set]"},
      {"ExF100000002-a", "Start/show [no file set]"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TTransExecuteFileAction action(false);
    EXPECT_EQ(action.LoadFromString(c.text), c.text.size());
    EXPECT_EQ(action.SaveToString(), c.text);
    EXPECT_EQ(action.GetDescription(), c.description);
    EXPECT_EQ(action.GetShortDescription(), c.description);
  }
  TTransExecuteFileAction action(false);
  // The tag, two lengths and one character of name make 4 + 4 + 1 + 4 = 13; the rest is left for
  // the next reader.
  EXPECT_EQ(action.LoadFromString("ExF10001a0000None"), 13u);
}

TEST(ExecuteFileActionText, RejectsMalformedTextAndKeepsItsFields) {
  struct TCase {
    std::string text;
    std::string error;
  };
  // The last four fail behind a good tag: a missing second length, a first length cut short, a
  // length of 9 with 7 characters left, and a Z that is not a hex digit.
  const TCase cases[] = {
      {"ExF", "corrupt action"},
      {"ExF10", "corrupt action"},
      {"exf10001a0000", "corrupt action"},
      {"MID10001a0000", "corrupt action"},
      {"ExF10003a.b", "Wrong string format"},
      {"ExF100", "Wrong string format"},
      {"ExF10009a.b0000", "Wrong string format"},
      {"ExF10001a00Z1b", "Wrong string format"},
  };
  for (const TCase& c : cases) {
    auto action = Make("keep", "this");
    try {
      action->LoadFromString(c.text);
      ADD_FAILURE() << "read " << c.text;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.what(), c.error) << c.text;
    }
    // In the last case the file name "a" was readable before the error came, and still neither
    // field may change.
    EXPECT_EQ(action->SaveToString(), "ExF10004keep0004this") << c.text;
  }
}

// Another file action: only the file name is common.
class TOtherFileAction : public TTransFileOutActionBase {
 public:
  using TTransFileOutActionBase::TTransFileOutActionBase;
  std::unique_ptr<TTransAction> Clone() const override { return nullptr; }
  std::string GetDescription() const override { return {}; }
  int GetKind() const override { return kKindExecuteFile; }
  std::string_view GetTag() const override { return "Oth1"; }
};

TEST(ExecuteFileActionText, CloneAndAssignCopyWhatTheSourceHas) {
  auto source = Make("run.sh", "-v");
  std::unique_ptr<TTransAction> clone = source->Clone();
  EXPECT_EQ(clone->SaveToString(), "ExF10006run.sh0002-v");
  EXPECT_EQ(clone->GetKind(), kKindExecuteFile);
  EXPECT_EQ(clone->GetThreadLevel(), 3);
  EXPECT_EQ(clone->GetDirections(), kDirectionOutgoing);

  TOtherFileAction other(false);
  // The shared base reads the tag and the file name, 4 + 4 + 5 characters, and stops before any
  // parameters.
  EXPECT_EQ(other.LoadFromString("Oth10005a.txtExF1"), 13u);
  auto target = Make("old", "keep");
  // Assign copies as much as both sides have: the file name from another file action, with the
  // parameters kept, and nothing from an action of an unrelated class.
  target->Assign(other);
  EXPECT_EQ(target->SaveToString(), "ExF10005a.txt0004keep");
  target->Assign(TTransNoneAction(false));
  EXPECT_EQ(target->SaveToString(), "ExF10005a.txt0004keep");
  target->Assign(*source);
  EXPECT_EQ(target->SaveToString(), "ExF10006run.sh0002-v");
}

// A project saved as /home/u/proj/p.kvpj; "pp" is 107, "ga" is 5.
class ExecuteFile : public ::testing::Test {
 protected:
  ExecuteFile() {
    SetShell(&shell);
    project.FileName = "/home/u/proj/p.kvpj";
    context.Project = &project;
    context.SetLogOutput(&log);
    // Global 0 is what %ga% reads, and local 1 below is what %pp% reads.
    context.Globals.Set(0, 5);
    locals[1] = 107;
    record.Context = &context;
    record.Locals = &locals;
  }
  // The shell is installed for the whole program, so the pointer must be cleared before the member
  // it points to goes away.
  ~ExecuteFile() override { SetShell(nullptr); }

  // The lines logged so far.
  std::vector<std::string>& Lines() {
    logThread.Deliver();
    return log.Lines;
  }

  TRecordingShell shell;
  TRecordingLog log;
  TGlobalTranslateParams context;
  test::TLogMainThread logThread{context};
  TPresetHandler project{context, {}};
  TLocals locals{};
  TTransExecRec record;
};

TEST_F(ExecuteFile, ExpandsResolvesAndStarts) {
  // These files count as existing. It matters for names without a folder: xterm-notes is found in
  // the project's folder, while xterm is not and goes to the shell as it stands. A relative name
  // with a folder, such as sub/run5.sh, is joined to the project's folder without being listed
  // here.
  shell.Files = {"/home/u/proj/script.sh", "/home/u/proj/xterm-notes"};
  struct TCase {
    std::string file;
    std::string params;
    TRequest request;
    std::string logged;
  };
  const TCase cases[] = {
      {"script.sh",
       "%pp% x",
       {"/home/u/proj/script.sh", "107 x"},
       "Executed /home/u/proj/script.sh 107 x"},
      {"sub/run%ga%.sh",
       "",
       {"/home/u/proj/sub/run5.sh", ""},
       "Executed /home/u/proj/sub/run5.sh "},
      {"sub\\run.sh", "", {"/home/u/proj/sub/run.sh", ""}, "Executed /home/u/proj/sub/run.sh "},
      {"/usr/bin/env", "A=%pp%", {"/usr/bin/env", "A=107"}, "Executed /usr/bin/env A=107"},
      // A name without a folder that is not in the project's folder is a command.
      {"xterm", "-e top", {"xterm", "-e top"}, "Executed xterm -e top"},
      {"xterm-notes", "", {"/home/u/proj/xterm-notes", ""}, "Executed /home/u/proj/xterm-notes "},
      // No file name opens the project's folder.
      {"", "", {"/home/u/proj/", ""}, "Executed /home/u/proj/ "},
      {"https://example.org/?q=%pp%",
       "",
       {"https://example.org/?q=107", ""},
       "Executed https://example.org/?q=107 "},
      // A name with a blank goes into double quotes, unless it has some already.
      {"/opt/My Apps/run", "-x", {"/opt/My Apps/run", "-x"}, "Executed \"/opt/My Apps/run\" -x"},
      {"\"/opt/My Apps/run\"", "", {"/opt/My Apps/run", ""}, "Executed \"/opt/My Apps/run\" "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    shell.Requests.clear();
    // Lines delivers what is pending before the list is cleared, so no line of the previous case
    // can slip into this one.
    Lines().clear();
    EXPECT_TRUE(Make(c.file, c.params)->ExecuteOutgoing(record));
    EXPECT_THAT(shell.Requests, ElementsAre(c.request));
    // The blank between name and parameters is logged even when the parameters are empty.
    EXPECT_THAT(Lines(), ElementsAre("OUT 0.0: " + c.logged));
  }
}

TEST_F(ExecuteFile, AProjectNeverSavedHasNoFolder) {
  project.FileName.clear();
  // Without a project file the folder comes out as "/". The plain name has to exist there, or it
  // would be passed on as a command.
  shell.Files = {"/notes.txt"};
  EXPECT_TRUE(Make("notes.txt", "")->ExecuteOutgoing(record));
  EXPECT_TRUE(Make("sub/a.sh", "")->ExecuteOutgoing(record));
  EXPECT_THAT(shell.Requests, ElementsAre(TRequest{"/notes.txt", ""}, TRequest{"/sub/a.sh", ""}));
}

TEST_F(ExecuteFile, ProblemsInTheVariablesStartNothing) {
  // Problems are gathered from both strings under one heading, the file name's first: PP in
  // capitals is no variable, q is no format, and the last percent sign has no partner. The next
  // action has no parameters, so its heading names the file alone.
  EXPECT_FALSE(Make("%PP%.sh", "%q pp% %pp")->ExecuteOutgoing(record));
  EXPECT_FALSE(Make("50%", "")->ExecuteOutgoing(record));
  EXPECT_THAT(shell.Requests, IsEmpty());
  EXPECT_THAT(Lines(),
              ElementsAre("OUT 0.0: Error parsing filename \"%PP%.sh\" and parameters \"%q pp% "
                          "%pp\":",
                          "  not a variable: \"PP\"", "  Unknown format specifier: q",
                          "  unterminated % section. Specify %% for a single percent character.",
                          "OUT 0.0: Error parsing filename \"50%\":",
                          "  unterminated % section. Specify %% for a single percent character."));

  Lines().clear();
  // Without a log output the faulty name must still stop the start.
  context.SetLogOutput(nullptr);
  EXPECT_FALSE(Make("%PP%", "")->ExecuteOutgoing(record));
  EXPECT_THAT(shell.Requests, IsEmpty());
  EXPECT_THAT(Lines(), IsEmpty());
}

TEST_F(ExecuteFile, ARefusedRequestIsLoggedWithItsReason) {
  shell.Accept = false;
  EXPECT_FALSE(Make("/bin/x", "%pp%")->ExecuteOutgoing(record));
  EXPECT_THAT(Lines(), ElementsAre("OUT 0.0: Error: Cannot execute /bin/x 107",
                                   "OUT 0.0: Reported error: refused"));
  // With no shell installed the execution fails as well, but there is nobody to give a reason, so
  // the second line is missing.
  SetShell(nullptr);
  Lines().clear();
  EXPECT_FALSE(Make("/bin/x", "")->ExecuteOutgoing(record));
  EXPECT_THAT(Lines(), ElementsAre("OUT 0.0: Error: Cannot execute /bin/x "));
}

TEST_F(ExecuteFile, TheTestButtonPassesItsLocalsAndReadsGlobalsAsZero) {
  // This record has no context. The global therefore reads as 0, and nothing is logged although
  // the fixture's context has an output, yet the file is started.
  TTransExecRec button;
  button.Locals = &locals;
  EXPECT_TRUE(Make("/bin/x", "%pp% %ga%")->ExecuteOutgoing(button));
  EXPECT_THAT(shell.Requests, ElementsAre(TRequest{"/bin/x", "107 0"}));
  EXPECT_THAT(Lines(), IsEmpty());
}

}  // namespace
}  // namespace korvane
