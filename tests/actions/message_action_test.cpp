/*
 * Checks the action that posts a window message, from its text form to the post itself, against a
 * fake window system. A text of parts divided by bars is read into operands, a caption, a
 * registered name and a target; executing resolves the operands from a record, finds the window,
 * posts and logs. Log lines have to be delivered by a helper before they can be compared. The
 * engine test at the end sends MIDI input through the same action and checks the order of the
 * posts and the thread they come from.
 */
#include "actions/message_action.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "actions/action_registration.h"
#include "base/errors.h"
#include "base/main_thread.h"
#include "engine/action_registry.h"
#include "engine/engine_test_support.h"
#include "engine/event_records.h"
#include "engine/none_action.h"
#include "engine/trans_engine.h"
#include "engine/trans_list.h"
#include "engine/translate_params.h"
#include "platform/fake/fake_window_system.h"
#include "support/alloc_counter.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

using test::TAllocationCounter;
using test::TRecordingLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using TPosted = TFakeWindowSystem::TPosted;

class MessageAction : public ::testing::Test {
 protected:
  MessageAction() { SetWindowSystem(&windows); }
  // Clears the global pointer while the fake is still alive, since a destructor's body runs before
  // its members are destroyed.
  ~MessageAction() override { SetWindowSystem(nullptr); }

  std::unique_ptr<TTransMessageAction> Read(std::string_view text) {
    auto action = std::make_unique<TTransMessageAction>(false);
    // The whole text has to be used up, so texts that fail or stop early are loaded without this
    // helper.
    EXPECT_EQ(action->LoadFromString(text), text.size()) << text;
    return action;
  }

  TFakeWindowSystem windows;
};

TEST(MessageActionText, IsRegisteredUnderItsTag) {
  RegisterAllActions();
  std::unique_ptr<TTransAction> action = CreateAction("SMsg|D1|W2|L3", false);
  ASSERT_NE(dynamic_cast<TTransMessageAction*>(action.get()), nullptr);
  EXPECT_EQ(action->LoadFromString("SMsg|D1|W2|L3"), std::string_view("SMsg|D1|W2|L3").size());
}

TEST_F(MessageAction, ReadsWritesAndDescribes) {
  struct TCase {
    std::string text;
    std::string description;
    std::string written;  // empty: the text itself
  };
  // Strings follow a four-digit count. The target has a two-digit field, then a counted title and
  // a counted class, so TTWnd030004Text0000 has the title Text and no class. A caption replaces
  // the numbers in the description. An empty caption is dropped on writing, which is why the last
  // row needs a written text of its own.
  const TCase cases[] = {
      {"SMsg|D273|W57601|L0|TTWnd0000000007Notepad", "273,57601,0", ""},
      {"SMsg|Dpp|Wga|L-1|TTWnd0000000000", "pp,ga,-1", ""},
      {"SMsg|D1|W2|L3|C0004Save|TTWnd030004Text0000", "Window Message \"Save\"", ""},
      {"SMsg|D1|W2|L3|C0000|TTWnd0000000000", "1,2,3", "SMsg|D1|W2|L3|TTWnd0000000000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto action = Read(c.text);
    EXPECT_EQ(action->SaveToString(), c.written.empty() ? c.text : c.written);
    EXPECT_EQ(action->GetDescription(), c.description);
    EXPECT_EQ(action->GetShortDescription(), c.description);
  }
}

TEST_F(MessageAction, ReadsPartsInAnyOrderWithOrWithoutTheTag) {
  // $10 and 0x20 are both hex, 16 and 32. Writing adds the tag, uses decimal and puts the parts in
  // a fixed order with the target last.
  auto action = Read("|TTWnd0000000003Cls|L$10|W0x20|D-5");
  EXPECT_EQ(action->MessageId, (TOperand{TOperand::kLiteral, -5}));
  EXPECT_EQ(action->WParam, (TOperand{TOperand::kLiteral, 32}));
  EXPECT_EQ(action->LParam, (TOperand{TOperand::kLiteral, 16}));
  EXPECT_EQ(action->Target.WindowClass, "Cls");
  EXPECT_EQ(action->SaveToString(), "SMsg|D-5|W32|L16|TTWnd0000000003Cls");
  // Without a target the action reads, with an empty one.
  EXPECT_EQ(Read("SMsg|D1|W2|L3")->SaveToString(), "SMsg|D1|W2|L3|TTWnd0000000000");
}

TEST_F(MessageAction, ARegisteredNameGivesItsNumberAndIsWrittenBack) {
  // Uses up the first number, C000, so that MyMessage must get C001.
  windows.RegisterMessage("Taken");
  auto action = Read("SMsg|R0009MyMessage|W1|L2|TTWnd0000000003Cls");
  EXPECT_EQ(action->RegisteredName, "MyMessage");
  EXPECT_EQ(action->MessageId, (TOperand{TOperand::kLiteral, 0xC001}));
  // The name is written in place of the number, because another window system may give the same
  // name a different number.
  EXPECT_EQ(action->SaveToString(), "SMsg|R0009MyMessage|W1|L2|TTWnd0000000003Cls");
  EXPECT_EQ(action->GetDescription(), "MyMessage,1,2");
}

TEST_F(MessageAction, UnusableTextReadsAsNothingWithoutAnError) {
  struct TCase {
    std::string text;
    std::string kept;  // the parts read before
  };
  // Zero characters used is the sign of failure, yet the parts read up to that point stay in the
  // action. Reading stops at the first bad part: in D1|WPP|L3 the upper-case PP is no variable, so
  // W stays 0 and L3 is never reached. A missing number, as in the first row, fails even when the
  // target is present.
  const TCase cases[] = {
      {"SMsg|D273|W57601|TTWnd0000000000", "SMsg|D273|W57601|L0|TTWnd0000000000"},
      {"SMsg|D273|W57601|L", "SMsg|D273|W57601|L0|TTWnd0000000000"},
      {"SMsg|W1|L2", "SMsg|D0|W1|L2|TTWnd0000000000"},
      {"SMsg|D1|W2|L3|X1", "SMsg|D1|W2|L3|TTWnd0000000000"},
      {"SMsg|D1|WPP|L3", "SMsg|D1|W0|L0|TTWnd0000000000"},
      {"SMsg|Dx|W2|L3", "SMsg|D0|W0|L0|TTWnd0000000000"},
      {"SMsg", "SMsg|D0|W0|L0|TTWnd0000000000"},
      {"", "SMsg|D0|W0|L0|TTWnd0000000000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TTransMessageAction action(false);
    EXPECT_EQ(action.LoadFromString(c.text), 0u);
    EXPECT_EQ(action.SaveToString(), c.kept);
  }
}

TEST_F(MessageAction, CountedStringsAndTheTargetRaiseTheirErrors) {
  struct TCase {
    std::string text;
    std::string error;
  };
  // In these parts bad text throws instead of returning 0. The count 0009 promises more than the
  // two characters ab, and R00 ends within the count itself.
  const TCase cases[] = {
      {"SMsg|D1|W2|L3|TTWnd06", "Wrong format for target window"},
      {"SMsg|D1|W2|L3|TTWnd0600000000", "Wrong format for target window"},
      {"SMsg|D1|W2|L3|C0009ab", "Wrong string format"},
      {"SMsg|R00", "Wrong string format"},
  };
  for (const TCase& c : cases) {
    TTransMessageAction action(false);
    try {
      action.LoadFromString(c.text);
      ADD_FAILURE() << "read " << c.text;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.what(), c.error) << c.text;
    }
  }
}

TEST_F(MessageAction, CloneAndAssignCopyEverythingAndRegisterAgain) {
  auto source = Read("SMsg|R0005Hello|Wpp|L7|C0003Cap|TTWnd030002Ti0002Cl");
  std::unique_ptr<TTransAction> clone = source->Clone();
  EXPECT_EQ(clone->SaveToString(), source->SaveToString());
  EXPECT_EQ(clone->GetKind(), kKindWindowMessage);
  EXPECT_EQ(clone->GetThreadLevel(), 1) << "never on a MIDI thread";
  EXPECT_EQ(clone->GetDirections(), kDirectionOutgoing);

  TFakeWindowSystem other;
  // First takes C000 here. Hello had that number on the fixture's desktop, so a copied number
  // would mean the wrong message; Assign has to register the name again and arrive at C001.
  other.RegisterMessage("First");
  SetWindowSystem(&other);
  TTransMessageAction target(false);
  target.Assign(*source);
  EXPECT_EQ(target.MessageId, (TOperand{TOperand::kLiteral, 0xC001}));
  EXPECT_EQ(target.SaveToString(), source->SaveToString());
  // An action of another class is ignored and the target keeps its fields.
  target.Assign(TTransNoneAction(false));
  EXPECT_EQ(target.SaveToString(), source->SaveToString());
}

// An entry at preset 1, entry 2, with "pp" = 5 and "ga" = -7.
class MessageExecute : public MessageAction {
 protected:
  // The base constructor has installed the fake by now. Global 0 is what ga reads and local 1 what
  // pp reads, while the two indexes become the 1.2 in the log lines. The record holds pointers to
  // members of this fixture, so it is good for the length of one test.
  MessageExecute() {
    target = windows.AddWindow("Notepad", "Untitled - Notepad");
    context.SetLogOutput(&log);
    context.Globals.Set(0, -7);
    locals[1] = 5;
    record.Context = &context;
    record.Locals = &locals;
    record.PresetIndex = 1;
    record.EntryIndex = 2;
  }

  // The lines logged so far.
  std::vector<std::string>& Lines() {
    // Has to come before the list is read, or lines still waiting would be missed. The reference
    // returned lets a test clear the list between cases.
    logThread.Deliver();
    return log.Lines;
  }

  TWindowHandle target;
  TRecordingLog log;
  TGlobalTranslateParams context;
  // Built from the context, so it must be declared after it; it is then also destroyed first.
  test::TLogMainThread logThread{context};
  TLocals locals{};
  TTransExecRec record;
};

TEST_F(MessageExecute, PostsTheResolvedNumbersAndLogs) {
  auto action = Read("SMsg|D273|Wpp|Lga|TTWnd0000000007Notepad");
  EXPECT_TRUE(action->ExecuteOutgoing(record));
  EXPECT_THAT(windows.Posted(), ElementsAre(TPosted{target, 273, 5, -7}));
  // 4097 is the handle the fake gives its first window. The blank before the colon is where a
  // caption would stand.
  EXPECT_THAT(Lines(), ElementsAre("OUT 1.2: Sent Windows message : HWND=4097, message=273, "
                                   "wParam=5, lParam=-7"));
}

TEST_F(MessageExecute, PostsARegisteredMessageWithItsNumber) {
  // The title's count is hex: 0012 stands for the 18 characters of Untitled - Notepad. The class
  // is empty, so the title alone finds the window. In the log C000 appears as 49152.
  auto action = Read("SMsg|R0005Hello|W1|L2|C0002Hi|TTWnd020012Untitled - Notepad0000");
  EXPECT_TRUE(action->ExecuteOutgoing(record));
  EXPECT_THAT(windows.Posted(), ElementsAre(TPosted{target, 0xC000, 1, 2}));
  EXPECT_THAT(Lines(), ElementsAre("OUT 1.2: Sent Windows message Hi: HWND=4097, message=49152, "
                                   "wParam=1, lParam=2"));
}

TEST_F(MessageExecute, ANameReadWithoutADesktopIsRegisteredWhenPosting) {
  SetWindowSystem(nullptr);
  auto action = Read("SMsg|R0005Hello|W1|L2|TTWnd0000000007Notepad");
  // Without a window system the name has no number yet, so the operand stays at its default and
  // the name is kept. Executing must register it, or the default would be posted.
  EXPECT_EQ(action->MessageId, TOperand{});
  SetWindowSystem(&windows);
  EXPECT_TRUE(action->ExecuteOutgoing(record));
  EXPECT_THAT(windows.Posted(), ElementsAre(TPosted{target, 0xC000, 1, 2}));
}

TEST_F(MessageExecute, ReportsEachFailureInTheLog) {
  struct TCase {
    std::string text;
    std::vector<std::string> lines;
  };
  // The first target has neither title nor class and is refused as undefined. The second is
  // defined but matches no window, which gives a different line.
  const TCase cases[] = {
      {"SMsg|D1|W2|L3|TTWnd0000000000",
       {"OUT 1.2: Error sending Windows message : target window not fully defined"}},
      {"SMsg|D1|W2|L3|C0003Cap|TTWnd0000000007Missing",
       {"OUT 1.2: Error sending Windows message Cap: could not get HWND !"}},
  };
  for (const TCase& c : cases) {
    // The log keeps growing, so lines of the case before are dropped first.
    Lines().clear();
    EXPECT_FALSE(Read(c.text)->ExecuteOutgoing(record)) << c.text;
    EXPECT_EQ(Lines(), c.lines);
  }

  Lines().clear();
  // Now the window is found and the post itself fails. That takes two lines, the numbers tried and
  // then the error reported by the system.
  windows.FailPostsWith = 5;
  EXPECT_FALSE(Read("SMsg|D1|W2|L3|TTWnd0000000007Notepad")->ExecuteOutgoing(record));
  EXPECT_THAT(Lines(), ElementsAre("OUT 1.2: Error sending Windows message : HWND=4097, "
                                   "message=1, wParam=2, lParam=3",
                                   "OUT 1.2: Reported error: fake error 5"));
  EXPECT_THAT(windows.Posted(), IsEmpty());
}

TEST_F(MessageExecute, FailsQuietlyWhileNotLogging) {
  context.SetLogOutput(nullptr);
  EXPECT_FALSE(Read("SMsg|D1|W2|L3|TTWnd0000000007Missing")->ExecuteOutgoing(record));
  EXPECT_TRUE(Read("SMsg|D1|W2|L3|TTWnd0000000007Notepad")->ExecuteOutgoing(record));
  EXPECT_THAT(Lines(), IsEmpty());
}

TEST_F(MessageExecute, TheTestButtonPassesItsLocalsAndReadsGlobalsAsZero) {
  // This record has no context, so there are no globals and no log: ga gives 0 although the
  // fixture set it to -7, while pp still gives 5 from the locals.
  TTransExecRec button;
  button.Locals = &locals;
  EXPECT_TRUE(Read("SMsg|Dpp|Wga|L3|TTWnd0000000007Notepad")->ExecuteOutgoing(button));
  EXPECT_THAT(windows.Posted(), ElementsAre(TPosted{target, 5, 0, 3}));
  EXPECT_THAT(Lines(), IsEmpty());
}

// A MIDI input thread posts to the window found before without allocating, logging or not.
TEST_F(MessageExecute, PostingToAFoundWindowAllocatesNothing) {
  auto action = Read("SMsg|Dpp|W2|L3|TTWnd0000000007Notepad");
  // The first run may allocate while it looks for the window; the counter below covers later runs.
  ASSERT_TRUE(action->ExecuteOutgoing(record));
  // Logging comes first because it is switched off for good in the second round.
  for (bool logging : {true, false}) {
    if (!logging) context.SetLogOutput(nullptr);
    TAllocationCounter counter;
    EXPECT_TRUE(action->ExecuteOutgoing(record));
    EXPECT_EQ(counter.Count(), 0u) << logging;
  }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Finding the window and posting talk to the desktop, which a MIDI thread must never wait
// for: the messages of MIDI events are posted by the dispatcher, in the order of the events.
TEST_F(MessageAction, MidiEventsHaveTheirMessagesPostedByTheDispatcherInOrder) {
  // The entry below is made from text, and its SMsg part needs a registered action.
  RegisterAllActions();
  const TWindowHandle target = windows.AddWindow("Notepad", "Untitled - Notepad");
  TMainThreadLoop mainLoop;
  TTransEngine engine(mainLoop);
  TTransList& preset = engine.Project().NewPreset();
  preset.Active = true;
  // In the incoming pattern pp takes the place of the note byte, and the outgoing text passes it
  // on as wParam.
  TEntryRef entry =
      TEntryRef::Make("MID190pp7F", nullptr, "", "SMsg|D273|Wpp|L0|TTWnd0000000007Notepad");
  entry->Name = "note to window";
  ASSERT_GE(preset.Add(entry), 0);

  for (uint8_t key : {0x30, 0x31, 0x32}) {
    bool handled = false;
    bool swallow = false;
    // The status sits in the lowest byte, the note above it and 7F above that, so note 30 makes
    // 7F3090.
    engine.MidiShortIn(0, 0x7F0090u | key << 8, handled, swallow);
  }
  // The posts are made later on another thread, so comparing at once could see fewer than three.
  ASSERT_TRUE(test::WaitUntil([&] { return windows.Posted().size() == 3; }));
  EXPECT_THAT(windows.Posted(),
              ElementsAre(TPosted{target, 273, 0x30, 0}, TPosted{target, 273, 0x31, 0},
                          TPosted{target, 273, 0x32, 0}));
  // The test thread called MidiShortIn and so plays the MIDI thread, which must not appear among
  // the posting threads.
  for (std::thread::id thread : windows.PostingThreads())
    EXPECT_NE(thread, std::this_thread::get_id()) << "posted on the MIDI thread";
}

}  // namespace
}  // namespace korvane
