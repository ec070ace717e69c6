/*
 * Covers a single entry: how its incoming, outgoing and options texts become actions, flags and
 * rules, and how these are written back. Text that cannot be understood is reported through the
 * error callback yet kept, so that saving loses nothing. The tests also cover deep copies, the
 * four-line storage form and the shared reference count that lets a queued execution outlive the
 * owner. Tracked actions provide the live count for the lifetime tests.
 */
#include "engine/trans_msg.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/midi_action.h"
#include "engine/unknown_action.h"
#include "model_test_support.h"

namespace korvane {
namespace {

using test::TTrackedAction;

class TransMsg : public ::testing::Test {
 protected:
  void SetUp() override { test::RegisterModelTestActions(); }

  // The callback holds a pointer to the fixture and appends, so tests that loop over cases clear
  // the list before each one.
  TErrorCallback Collect() {
    return [this](const std::string& message) { errors.push_back(message); };
  }

  std::vector<std::string> errors;
};

TEST_F(TransMsg, NewEntryHasDefaultOptions) {
  // With one argument the text is the name; in the longer form the first argument is the incoming
  // action. An entry without actions returns empty texts instead of failing.
  TEntryRef entry = TEntryRef::Make("note");
  EXPECT_EQ(entry->Name, "note");
  EXPECT_EQ(entry->GetOptionsText(), "Actv01Stop00OutO00");
  EXPECT_TRUE(entry->IsEmpty());
  EXPECT_EQ(entry->GetIncomingText(), "");
  EXPECT_EQ(entry->GetOutgoingDescription(), "");
}

struct TOptionsCase {
  const char* Text;
  bool Active;
  bool Stop;
  bool OutputOriginal;
  // The unread rest of the text, kept word for word; it also appears in the error message and at
  // the end of Written.
  const char* Extra;
  const char* Written;
};

TEST_F(TransMsg, ReadsOptionsUpToTheFirstUnreadableKey) {
  // Absent keys take their defaults, the last of repeated keys wins, and 02 reads as true but is
  // written as 01. Reading stops at an unknown key, a key in the wrong case or a bad value, and
  // everything from there on becomes the extra text.
  const TOptionsCase cases[] = {
      {"Actv00Stop01OutO01", false, true, true, "", "Actv00Stop01OutO01"},
      {"Stop01", true, true, false, "", "Actv01Stop01OutO00"},
      {"OutO02Actv00", false, false, true, "", "Actv00Stop00OutO01"},
      {"Actv00Actv01", true, false, false, "", "Actv01Stop00OutO00"},
      {"Actv01XyzQ0005hello", true, false, false, "XyzQ0005hello",
       "Actv01Stop00OutO00XyzQ0005hello"},
      {"Stop01actv00", true, true, false, "actv00", "Actv01Stop01OutO00actv00"},
      {"Actv00StopZZ", false, false, false, "StopZZ", "Actv00Stop00OutO00StopZZ"},
      {"Actv00Stop1", false, false, false, "Stop1", "Actv00Stop00OutO00Stop1"},
      {"Actv00Sto", false, false, false, "Sto", "Actv00Stop00OutO00Sto"},
  };
  for (const TOptionsCase& c : cases) {
    errors.clear();
    TEntryRef entry = TEntryRef::Make("e");
    // Leftovers from an earlier read: ReadOptions has to reset the flags and the extra text before
    // it parses, or these would show up in the results.
    entry->Stop = true;
    entry->ExtraOptions = "stale";
    entry->ReadOptions(c.Text, Collect());
    EXPECT_EQ(entry->Active, c.Active) << c.Text;
    EXPECT_EQ(entry->Stop, c.Stop) << c.Text;
    EXPECT_EQ(entry->OutputOriginal, c.OutputOriginal) << c.Text;
    EXPECT_EQ(entry->ExtraOptions, c.Extra) << c.Text;
    EXPECT_EQ(entry->GetOptionsText(), c.Written) << c.Text;
    std::vector<std::string> expected;
    if (*c.Extra != '\0') expected.push_back(std::string("corrupt options: ") + c.Extra);
    EXPECT_EQ(errors, expected) << c.Text;

    TEntryRef reread = TEntryRef::Make("e");
    // Reading the written form gives the same text again, including the unreadable tail, so
    // repeated saving does not alter an entry.
    reread->ReadOptions(entry->GetOptionsText(), nullptr);
    EXPECT_EQ(reread->GetOptionsText(), c.Written) << "written form reads back the same";
  }
}

TEST_F(TransMsg, RulesBlockInOptions) {
  struct TCase {
    const char* Text;
    size_t Rules;
    const char* Extra;
    const char* Error;
    const char* Written;
  };
  // After StMa come a four-digit name length, the name, a four-digit rule count and the rules. A
  // later block replaces an earlier one, and a block with count 0 leaves no rules. In
  // "StMa00000002skipActv00" two rules are announced but one follows, so the whole block stays as
  // extra text and Actv00 is not applied. Name length 0009 fails because just 8 characters remain.
  const TCase cases[] = {
      {"Actv00StMa00000001pp=1Stop01", 1, "", nullptr, "Actv00Stop01OutO00StMa00000001pp=1"},
      {"StMa00000002if(pp<10)pp=pp+1skipOutO01", 2, "", nullptr,
       "Actv01Stop00OutO01StMa00000002if(pp<10)pp=pp+1skip"},
      {"StMa00000001pp=1StMa00000001qq=2", 1, "", nullptr, "Actv01Stop00OutO00StMa00000001qq=2"},
      {"StMa00000001pp=1StMa0003abc0000", 0, "", nullptr, "Actv01Stop00OutO00"},
      {"StMa00000001pp=1Zz", 1, "Zz", "corrupt options: Zz",
       "Actv01Stop00OutO00StMa00000001pp=1Zz"},
      {"Stop01StMa000", 0, "StMa000", "corrupt options: corrupt rule", "Actv01Stop01OutO00StMa000"},
      {"StMa00000002skipActv00", 0, "StMa00000002skipActv00", "corrupt options: corrupt rule",
       "Actv01Stop00OutO00StMa00000002skipActv00"},
      {"StMa00090001skip", 0, "StMa00090001skip", "corrupt options: Wrong string format",
       "Actv01Stop00OutO00StMa00090001skip"},
  };
  for (const TCase& c : cases) {
    errors.clear();
    TEntryRef entry = TEntryRef::Make("e");
    // Gives the entry rules from an earlier read, which must be gone even when the new text has no
    // valid block.
    entry->ReadOptions("StMa00000001xx=9", nullptr);
    entry->ReadOptions(c.Text, Collect());
    EXPECT_EQ(entry->Rules ? entry->Rules->Count() : 0u, c.Rules) << c.Text;
    EXPECT_EQ(entry->ExtraOptions, c.Extra) << c.Text;
    EXPECT_EQ(errors, c.Error ? std::vector<std::string>{c.Error} : std::vector<std::string>{})
        << c.Text;
    EXPECT_EQ(entry->GetOptionsText(), c.Written) << c.Text;
  }
}

TEST_F(TransMsg, RulesTravelWithTheEntry) {
  TEntryRef source = TEntryRef::Make("Trak", nullptr, "StMa0004calc0001pp=pp+1", "Trak");
  ASSERT_TRUE(source->HasRules());
  // Rules alone are worth saving, even with neither action set.
  EXPECT_FALSE(TEntryRef::Make("", nullptr, "StMa00000001pp=1", "")->IsEmpty());

  TEntryRef copy = source->Clone();
  ASSERT_TRUE(copy->HasRules());
  // The copy owns its own rules with equal content, so editing one entry cannot affect the other.
  EXPECT_NE(copy->Rules.get(), source->Rules.get());
  EXPECT_EQ(*copy->Rules, *source->Rules);

  TEntryRef assigned = TEntryRef::Make("other", nullptr, "StMa00000001qq=1", "");
  // The temporary source lives until the end of this statement, long enough for Assign to copy
  // from its raw pointer.
  assigned->Assign(TEntryRef::Make("Trak", nullptr, "", "").get());
  EXPECT_FALSE(assigned->Rules) << "a source without rules leaves none";
  assigned->Assign(source.get());
  EXPECT_EQ(assigned->GetOptionsText(), source->GetOptionsText());

  std::vector<std::string> lines;
  source->WriteLines(lines);
  TEntryRef reread = TEntryRef::Make("x");
  size_t position = 0;
  ASSERT_TRUE(reread->ReadLines(lines, position, nullptr));
  EXPECT_EQ(reread->GetOptionsText(), "Actv01Stop00OutO00StMa0004calc0001pp=pp+1");

  // Setting actions discards the rules, so code that wants both has to set the actions first and
  // read the options afterwards.
  source->SetActions("Trak", "None", nullptr);
  EXPECT_FALSE(source->Rules) << "new actions start without rules";
  assigned->Assign(nullptr);
  EXPECT_FALSE(assigned->Rules);
}

TEST_F(TransMsg, BareMidiPatternBecomesMidiAction) {
  // Plain hex bytes are accepted on the incoming side without a tag. The outgoing text is no valid
  // action, and the error quotes its first four characters.
  TEntryRef entry = TEntryRef::Make("90 40 7F", Collect(), "", "9X407F");
  ASSERT_EQ(entry->Incoming->GetKind(), kKindMidi);
  EXPECT_TRUE(entry->Incoming->IsIncoming);
  // The cast relies on the kind asserted above; the stored pattern has lost its spaces.
  EXPECT_EQ(static_cast<TTransMidiAction&>(*entry->Incoming).Pattern(), "90407F");
  EXPECT_EQ(entry->Outgoing->GetKind(), kKindUnknown);
  EXPECT_EQ(entry->GetOutgoingText(), "9X407F");
  EXPECT_EQ(errors, std::vector<std::string>{"Outgoing Action corrupt or not supported: 9X40"});
}

TEST_F(TransMsg, BareMidiPatternMayNameVariables) {
  // A pattern consists of pairs, each two hex digits or a variable name, in either case and with
  // optional spaces. "ABCD1234" looks like a four-letter tag but is valid hex, so it becomes MIDI.
  for (const char* text : {"oopp", "B0 GA ss", "b0 07 7f", "ABCD1234"}) {
    TEntryRef entry = TEntryRef::Make(text, Collect(), "", "");
    EXPECT_EQ(entry->Incoming->GetKind(), kKindMidi) << text;
  }
  // An odd number of digits, a half-readable pair or an unknown variable name rules out MIDI; the
  // text is then kept unchanged, spaces included.
  for (const char* text : {"904", "9X407F", "zz40", "90 4"}) {
    TEntryRef entry = TEntryRef::Make(text, nullptr, "", "");
    EXPECT_EQ(entry->Incoming->GetKind(), kKindUnknown) << text;
    EXPECT_EQ(entry->GetIncomingText(), text);
  }
}

TEST_F(TransMsg, UnusableActionsKeepTheirText) {
  struct TCase {
    const char* Incoming;
    const char* Outgoing;
    std::vector<std::string> Errors;
  };
  // Empty text is no error, and "None" is refused as incoming. An action that fails to load
  // reports its own message first, followed by the general one.
  const TCase cases[] = {
      {"None", "None", {"Incoming Action corrupt or not supported: None"}},
      {"QRST1234", "", {"Incoming Action corrupt or not supported: QRST"}},
      {"", "Fail0", {"broken test action", "Outgoing Action corrupt or not supported: Fail"}},
      {"Ab",
       "XY",
       {"Incoming Action corrupt or not supported: Ab",
        "Outgoing Action corrupt or not supported: XY"}},
  };
  for (const TCase& c : cases) {
    errors.clear();
    TEntryRef entry = TEntryRef::Make(c.Incoming, Collect(), "", c.Outgoing);
    EXPECT_EQ(errors, c.Errors) << c.Incoming << " / " << c.Outgoing;
    EXPECT_EQ(entry->GetIncomingText(), c.Incoming);
    EXPECT_EQ(entry->GetOutgoingText(), c.Outgoing);
    // Both actions exist even for empty or unusable text, as placeholders that know their side.
    EXPECT_TRUE(entry->Incoming->IsIncoming);
    EXPECT_FALSE(entry->Outgoing->IsIncoming);
  }
  TEntryRef none = TEntryRef::Make("None", nullptr, "", "None");
  EXPECT_EQ(none->Incoming->GetKind(), kKindUnknown) << "none serves only as outgoing action";
  EXPECT_EQ(none->Outgoing->GetKind(), kKindNone);
}

TEST_F(TransMsg, ConstructionReadsOptionsAfterActions) {
  // Options come last because setting actions resets the rules; read earlier, any rules in them
  // would be lost.
  TEntryRef entry = TEntryRef::Make("Trak", Collect(), "Actv00OutO01Zz", "None");
  EXPECT_FALSE(entry->Active);
  EXPECT_TRUE(entry->OutputOriginal);
  EXPECT_EQ(entry->ExtraOptions, "Zz");
  EXPECT_EQ(errors, std::vector<std::string>{"corrupt options: Zz"});
}

TEST_F(TransMsg, EmptyMeansNothingWorthSaving) {
  // Unusable actions do not count even though their text is kept, while a deliberate "None" as
  // outgoing action does, and so does unread option text.
  EXPECT_TRUE(TEntryRef::Make("QRST1234", nullptr, "", "WXYZ")->IsEmpty())
      << "unrecognised actions count as none";
  EXPECT_FALSE(TEntryRef::Make("", nullptr, "Actv01Q", "")->IsEmpty());
  EXPECT_FALSE(TEntryRef::Make("", nullptr, "", "None")->IsEmpty());
  EXPECT_FALSE(TEntryRef::Make("Trak", nullptr, "", "")->IsEmpty());
}

TEST_F(TransMsg, CloneIsADeepCopy) {
  TEntryRef source = TEntryRef::Make("90 40 7F", nullptr, "Actv00Stop01OutO01Keep", "Trak");
  source->Name = "note on";
  TEntryRef copy = source->Clone();
  EXPECT_NE(copy.get(), source.get());
  // The count holds the references beyond the first, so a fresh copy with one owner stands at 0.
  EXPECT_EQ(copy->RefCount, 0);
  EXPECT_EQ(copy->Name, "note on");
  EXPECT_NE(copy->Incoming.get(), source->Incoming.get());
  EXPECT_EQ(copy->GetIncomingText(), source->GetIncomingText());
  EXPECT_EQ(copy->GetOutgoingText(), "Trak");
  EXPECT_FALSE(copy->Outgoing->IsIncoming);
  EXPECT_EQ(copy->GetOptionsText(), "Actv00Stop01OutO01Keep")
      << "options this program cannot read survive a copy";

  // Assigning null drops both actions and restores default options but leaves the name.
  copy->Assign(nullptr);
  EXPECT_EQ(copy->Name, "note on");
  EXPECT_EQ(copy->GetOptionsText(), "Actv01Stop00OutO00");
  EXPECT_EQ(copy->Incoming, nullptr);
  EXPECT_EQ(copy->Outgoing, nullptr);
}

TEST_F(TransMsg, FourLineFormRoundTrip) {
  TEntryRef source = TEntryRef::Make("90 40 7F", nullptr, "Stop01Odd!", "None");
  source->Name = "my entry";
  // The existing line shows that WriteLines appends instead of replacing what is there.
  std::vector<std::string> lines = {"leading"};
  source->WriteLines(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"leading", "Name=my entry", "Incoming=MID190407F",
                                             "Outgoing=None", "Options=Actv01Stop01OutO00Odd!"}));

  // The order becomes outgoing, options, name, incoming: the lines are recognised by prefix, not
  // by place.
  std::vector<std::string> shuffled = {lines[3], lines[4], lines[1], lines[2]};
  TEntryRef target = TEntryRef::Make("old");
  size_t position = 0;
  EXPECT_TRUE(target->ReadLines(shuffled, position, Collect()));
  EXPECT_EQ(position, 4u);
  std::vector<std::string> again;
  target->WriteLines(again);
  EXPECT_EQ(again, std::vector<std::string>(lines.begin() + 1, lines.end()));
  EXPECT_EQ(errors, std::vector<std::string>{"corrupt options: Odd!"});
}

TEST_F(TransMsg, FourLineFormNeedsAllFourPrefixes) {
  // The cases are a line short, a prefix in the wrong case, and a repeated Name where Incoming
  // should be.
  const std::vector<std::vector<std::string>> broken = {
      {"Name=a", "Incoming=Trak", "Outgoing=None"},
      {"Name=a", "Incoming=Trak", "Outgoing=None", "options=Actv00"},
      {"Name=a", "Name=b", "Outgoing=None", "Options=Actv00"},
  };
  for (const auto& lines : broken) {
    TEntryRef entry = TEntryRef::Make("Trak", nullptr, "Actv01", "None");
    entry->Name = "kept";
    size_t position = 0;
    EXPECT_FALSE(entry->ReadLines(lines, position, nullptr)) << lines.back();
    // The position advances by four even on failure, so in the first case it ends up past the
    // three lines given; callers must check it before indexing.
    EXPECT_EQ(position, 4u);
    // A failed read changes nothing: the name and the actions are as before.
    EXPECT_EQ(entry->Name, "kept");
    EXPECT_EQ(entry->GetOutgoingText(), "None");
  }
}

TEST_F(TransMsg, LastReferenceDestroysTheEntryOnce) {
  int before = TTrackedAction::Live;
  TEntryRef owner = TEntryRef::Make("Trak", nullptr, "", "Trak");
  EXPECT_EQ(TTrackedAction::Live, before + 2);

  TEntryRef queued = TEntryRef::Share(owner.get());
  // Two references exist, so the count is 1. Dropping either brings it to 0 without destroying
  // anything; releasing the reference that finds it at 0 frees the entry.
  EXPECT_EQ(owner->RefCount, 1);
  owner.reset();
  EXPECT_EQ(TTrackedAction::Live, before + 2) << "a queued execution keeps the entry alive";
  EXPECT_EQ(queued->RefCount, 0);
  queued.reset();
  EXPECT_EQ(TTrackedAction::Live, before);
}

TEST_F(TransMsg, ReferencesFromManyThreadsReleaseOnce) {
  int before = TTrackedAction::Live;
  TEntryRef owner = TEntryRef::Make("Trak", nullptr, "", "");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread captures a reference of its own, made before the owner lets go, so the entry
    // stays valid whichever thread finishes last.
    threads.emplace_back([shared = owner] {
      for (int i = 0; i < 1000; ++i) {
        TEntryRef extra = TEntryRef::Share(shared.get());
        EXPECT_TRUE(extra->Active);
      }
    });
  }
  // Released while the threads are still adding and dropping references, so the final release may
  // happen on any of them. The live count is read after all have been joined.
  owner.reset();
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(TTrackedAction::Live, before);
}

}  // namespace
}  // namespace korvane
