/*
 * Exercises the MIDI action from text to wire: reading and saving its description, matching
 * incoming bytes, and sending a template filled with variable values. The text tests use an action
 * alone, while the run tests share a fixture that joins an event, an execution record, variables
 * and a fake output. Matching writes variables into the event, and sending reads them from the
 * record's locals and the context's globals. Further tests cover the choice of ports, the log
 * lines, and that matching and short sends allocate no memory.
 */
#include "engine/midi_action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "engine/action_registry.h"
#include "engine/event_records.h"
#include "engine/midi_message_text.h"
#include "engine/midi_port_choice.h"
#include "engine/preset_handler.h"
#include "engine/trans_list.h"
#include "engine/translate_params.h"
#include "support/alloc_counter.h"
#include "support/fake_midi_send_target.h"
#include "support/test_log_outputs.h"

namespace korvane {
namespace {

using test::TAllocationCounter;
using test::TFakeMidiSendTarget;
using test::TLastLineLog;
using test::TRecordingLog;

// Returns the message of a read error, or "(read)" when the text was accepted. An exception of
// another type passes through and fails the test.
std::string ReadError(std::string_view text, bool incoming = true) {
  TTransMidiAction action(incoming);
  try {
    action.LoadFromString(text);
  } catch (const EReadError& e) {
    return e.what();
  }
  return "(read)";
}

std::string Repeat(std::string_view token, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += token;
  return text;
}

TEST(MidiActionText, ReadsAndWritesBack) {
  struct TCase {
    std::string text;
    bool incoming;
    std::string saved;
    // Counts compiled bytes, where a variable takes one like a literal: F0pp00F7 gives 4.
    int32_t templateLength;
  };
  // The tag is optional on reading and spaces are dropped, but the case of the digits is kept.
  // MIDD is followed by a four-digit length and the description; MIDA by a count of aliases, then
  // a length and name for each. MID2 is written back only when aliases were read, so "MID2904060"
  // is saved with MID1.
  const TCase cases[] = {
      {"MID190pp7F", true, "MID190pp7F", 3},
      {"90 40 7F", true, "MID190407F", 3},
      {" 90 40 7f\t", false, "MID190407f", 3},
      {"MID1MIDD0004KnobB007qq", false, "MID1MIDD0004KnobB007qq", 3},
      {"MID2MIDA00010005SynthB007qq", false, "MID2MIDA00010005SynthB007qq", 3},
      {"MID2MIDD0004KnobMIDA00020002In0004KeysF0pp00F7", true,
       "MID2MIDD0004KnobMIDA00020002In0004KeysF0pp00F7", 4},
      {"MID2904060", true, "MID1904060", 3},
      {"MID2MIDA0000904060", true, "MID1904060", 3},
      {"MID2MIDAzz01904060", true, "MID1904060", 3},
      {"MID1MIDA0000", true, "MID1MIDA0000", 4},  // after "MID1" it is a pattern: mi DA 00 00
      // Written as "MIDD60" it would read back as a damaged description.
      {"MID1 MIDD60", false, "MID1miDD60", 3},
      {"MID1", false, "MID1", 0},
      {"", false, "MID1", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TTransMidiAction action(c.incoming);
    // The result is the number of characters consumed, here the whole text including surrounding
    // spaces.
    EXPECT_EQ(action.LoadFromString(c.text), c.text.size());
    EXPECT_EQ(action.SaveToString(), c.saved);
    EXPECT_EQ(action.TemplateLength(), c.templateLength);
  }
}

TEST(MidiActionText, ResolvesAliasNamesForItsDirection) {
  TTransMidiAction out(false);
  out.LoadFromString("MID2MIDA00010005SynthB007qq");
  ASSERT_EQ(out.Ports.Count(), 1u);
  EXPECT_EQ(out.Ports.Get(0)->Name, "Synth");
  // The text holds only the alias name; the alias type follows from the direction the action was
  // created with.
  EXPECT_EQ(out.Ports.Get(0)->AliasType, kAliasMidiOut);

  TTransMidiAction in(true);
  in.LoadFromString("MID2MIDD0004KnobMIDA00020002In0004KeysF0pp00F7");
  ASSERT_EQ(in.Ports.Count(), 2u);
  EXPECT_EQ(in.Ports.Get(1)->Name, "Keys");
  EXPECT_EQ(in.Ports.Get(1)->AliasType, kAliasMidiIn);
  EXPECT_EQ(in.Description, "Knob");
  EXPECT_EQ(in.Pattern(), "F0pp00F7");

  // The same action is read again to show that ports and description from the previous text do not
  // linger.
  in.LoadFromString("MID1904060");
  EXPECT_TRUE(in.Ports.Empty()) << "a text without aliases empties the list";
  EXPECT_EQ(in.Description, "");
}

TEST(MidiActionText, RejectsMalformedText) {
  // Covers half a byte, an unknown variable, too many variables, and lengths that are cut short,
  // not numeric or longer than the text left: 0009 followed by "abc" asks for nine characters and
  // finds three.
  const std::pair<std::string, std::string> cases[] = {
      {"MID1904", "invalid MIDI message"},
      {"9", "invalid MIDI message"},
      {"MID190zz7F", "\"zz\" is not a valid variable."},
      {"MID1" + Repeat("pp", 201), "Too many variables !"},
      {"MID1MIDD00", "Wrong string format"},
      {"MID1MIDD0009abc", "Wrong string format"},
      {"MID1MIDD00zzabc", "Wrong string format"},
      {"MID2MIDA00010009Syn", "Wrong string format"},
  };
  for (const auto& [text, message] : cases)
    EXPECT_EQ(ReadError(text), message) << text;
  // Exactly 200 variables still pass; the limit is crossed at 201.
  EXPECT_EQ(ReadError("MID1" + Repeat("pp", 200)), "(read)");
}

TEST(MidiActionText, FailedReadKeepsThePreviousPattern) {
  TTransMidiAction action(true);
  action.LoadFromString("MID190pp7F");
  // The throw must leave the action usable with its old pattern, so text and compiled template
  // have to stay in step.
  EXPECT_THROW(action.LoadFromString("MID1904"), EReadError);
  EXPECT_EQ(action.Pattern(), "90pp7F");
  EXPECT_EQ(action.TemplateLength(), 3);
}

TEST(MidiActionText, CompilesAtMost600Tokens) {
  TTransMidiAction action(false);
  // F0, 598 times 01 and F7 make exactly 600 tokens. The "zz" after them would be rejected as an
  // unknown variable if it were compiled, so a successful read shows that compiling stops at the
  // limit.
  std::string pattern = "F0" + Repeat("01", 598) + "F7" + "zz" + Repeat("02", 99);
  action.LoadFromString("MID1" + pattern);
  EXPECT_EQ(action.TemplateLength(), 600);
  EXPECT_EQ(action.Pattern(), pattern) << "the text stays whole";
  EXPECT_EQ(action.SaveToString(), "MID1" + pattern);
}

TEST(MidiActionText, DescriptionsKindAndThreadLevel) {
  TTransMidiAction action(true);
  action.LoadFromString("90 pp 7F");
  EXPECT_EQ(action.GetDescription(), "MIDI 90 pp 7F ");
  // The status byte 90 is shown as channel 1 and 7F in decimal as 127, while a variable appears by
  // name.
  EXPECT_EQ(action.GetShortDescription(), "Note On #1: Note pp, vel 127");
  EXPECT_EQ(action.GetThreadLevel(), 0);
  // A description of its own replaces both generated texts.
  action.Description = "Note";
  EXPECT_EQ(action.GetDescription(), "Note");
  EXPECT_EQ(action.GetShortDescription(), "Note");
  // Reading a text without a description also clears "Note", set above.
  action.LoadFromString("MID1F07E7FF7");
  EXPECT_EQ(action.GetThreadLevel(), 0) << "long messages too leave on the event's thread";
  EXPECT_EQ(action.GetKind(), kKindMidi);
  EXPECT_EQ(action.GetDirections(), kDirectionIncoming | kDirectionOutgoing);
}

TEST(MidiActionText, CloneAndAssignCopyPatternDescriptionAndPorts) {
  TTransMidiAction source(false);
  source.LoadFromString("MID2MIDD0004KnobMIDA00010005SynthB007qq");
  auto copy = source.Clone();
  EXPECT_FALSE(copy->IsIncoming);
  EXPECT_EQ(copy->SaveToString(), source.SaveToString());
  // Compares pointers: the clone refers to the same alias object rather than a copy of it.
  EXPECT_EQ(static_cast<TTransMidiAction&>(*copy).Ports.Get(0), source.Ports.Get(0));

  TTransMidiAction target(false);
  target.LoadFromString("MID1F8");
  target.Assign(source);
  EXPECT_EQ(target.SaveToString(), source.SaveToString());
  // F8 has no variables, so the single one counted here is qq, showing that Assign brings over the
  // compiled pattern and not just the text.
  EXPECT_EQ(target.OutputVariables().size(), 1u);
}

TEST(MidiActionRegistry, BothTagsCreateMidiActions) {
  // Registration has to come first, as CreateAction finds the action by the tag at the start of
  // the text.
  RegisterEngineActions();
  for (const char* text : {"MID1904060", "MID2MIDA0000904060"}) {
    auto action = CreateAction(text, true);
    ASSERT_NE(action, nullptr) << text;
    EXPECT_EQ(action->GetKind(), kKindMidi);
  }
}

// Holds the surroundings an action needs to run. Event and record share one context, whose output
// is the fake target, so a test can change ports, project or log in one place and see the effect
// on both matching and sending.
class MidiActionRun : public ::testing::Test {
 protected:
  MidiActionRun() {
    context.MidiOut = &midiOut;
    event.Kind = kKindMidi;
    event.Context = &context;
    record.Context = &context;
    record.Locals = &locals;
  }

  bool Receive(TTransMidiAction& action, std::vector<uint8_t> bytes, int32_t port = 0) {
    // The bytes move into the fixture first because the event only points at them; they have to
    // outlive the call for tests that look at the event later.
    received = std::move(bytes);
    event.Data = received.data();
    event.DataLength = static_cast<int32_t>(received.size());
    event.Param = port;
    return action.MatchIncoming(event);
  }

  static std::unique_ptr<TTransMidiAction> Incoming(std::string_view text) {
    auto action = std::make_unique<TTransMidiAction>(true);
    action->LoadFromString(text);
    return action;
  }

  TGlobalTranslateParams context;
  TFakeMidiSendTarget midiOut;
  TTransEventRec event;
  TTransExecRec record;
  // Values for sending, reached through the record. Matching stores into event.Locals instead, so
  // a received value does not turn up here by itself.
  TLocals locals{};
  std::vector<uint8_t> received;
};

TEST_F(MidiActionRun, MatchesLiteralsAndBindsVariables) {
  struct TCase {
    const char* pattern;
    std::vector<uint8_t> bytes;
    bool matches;
    const char* variable;  // checked when matched
    int32_t value;
  };
  // The length must agree exactly: 904060 does not match the same bytes followed by F7. Variable
  // names ignore case, so GA binds ga. A variable takes the full byte, up to FF, and one used
  // twice keeps the later value: 90pppp with 01 02 leaves pp at 02.
  const TCase cases[] = {
      {"904060", {0x90, 0x40, 0x60}, true, nullptr, 0},
      {"904060", {0x90, 0x40, 0x61}, false, nullptr, 0},
      {"904060", {0x80, 0x40, 0x60}, false, nullptr, 0},
      {"904060", {0x90, 0x40, 0x60, 0xF7}, false, nullptr, 0},
      {"90pp7F", {0x90, 0x3C, 0x7F}, true, "pp", 0x3C},
      {"90pp7F", {0x90, 0x3C, 0x40}, false, nullptr, 0},
      {"b007GA", {0xB0, 0x07, 0x65}, true, "ga", 0x65},
      {"B0xxn9", {0xB0, 0x01, 0xFF}, true, "n9", 0xFF},
      {"90pppp", {0x90, 0x01, 0x02}, true, "pp", 0x02},
      {"C0pp", {0xC0, 0x05}, true, "pp", 5},
      {"F8", {0xF8}, true, nullptr, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    TTransMidiAction action(true);
    action.LoadFromString(c.pattern);
    // Cleared for each case so that a value bound by an earlier one cannot satisfy the check.
    event.Locals = {};
    context.Globals.Clear();
    EXPECT_EQ(Receive(action, c.bytes), c.matches);
    if (c.variable != nullptr) {
      EXPECT_EQ(GetVariable(VariableIndex(c.variable), event.Locals, context.Globals), c.value);
    }
  }
}

TEST_F(MidiActionRun, AssemblesAMessageArrivingInParts) {
  auto action = Incoming("MID1F0pp00F7");
  EXPECT_TRUE(Receive(*action, {0xF0, 0x12, 0x00, 0xF7}));
  // Local 1 is pp, which stands at the second byte of the pattern.
  EXPECT_EQ(event.Locals[1], 0x12);

  event.Locals = {};
  // An incomplete message reports no match, but its two bytes are kept for the next event.
  EXPECT_FALSE(Receive(*action, {0xF0, 0x13}));
  EXPECT_EQ(action->AssemblyCount(), 2);
  EXPECT_FALSE(Receive(*action, {0xF8})) << "a real-time byte does not break the collection";
  EXPECT_EQ(action->AssemblyCount(), 2);
  // The two kept bytes and these two fill the four-byte template; the match then empties the
  // collection.
  EXPECT_TRUE(Receive(*action, {0x00, 0xF7}));
  EXPECT_EQ(event.Locals[1], 0x13);
  EXPECT_EQ(action->AssemblyCount(), 0);

  EXPECT_FALSE(Receive(*action, {0xF0, 0x14}));
  EXPECT_FALSE(Receive(*action, {0x90, 0x40, 0x7F})) << "a channel message breaks it off";
  EXPECT_EQ(action->AssemblyCount(), 0);
  // The tail alone matches nothing now that its beginning was dropped.
  EXPECT_FALSE(Receive(*action, {0x00, 0xF7}));

  EXPECT_FALSE(Receive(*action, {0xF0, 0x15}));
  // Two bytes are pending and four more would make six, over the template's four. The event is
  // refused although it would match on its own.
  EXPECT_FALSE(Receive(*action, {0xF0, 0x15, 0x00, 0xF7})) << "too long to continue it";
  EXPECT_EQ(action->AssemblyCount(), 2) << "a long message does not break it off";
  action->LoadFromString("MID1F0pp00F7");
  EXPECT_EQ(action->AssemblyCount(), 0) << "reading resets the collection";
}

TEST_F(MidiActionRun, SendsTheTemplateWithVariableValues) {
  struct TCase {
    const char* text;
    int32_t pp;
    int32_t gg;
    uint32_t message;
  };
  // The status goes into the lowest byte. For C0pp, 300 is 0x12C, so 2C is kept and the message is
  // 0x2CC0; -1 becomes FF in the same way.
  const TCase cases[] = {
      {"MID1C0pp", 300, 0, 0x2CC0},  // 300 keeps its low 8 bits, not masked to 7
      {"MID1904060", 0, 0, 0x604090},
      {"MID1B0ggpp", -1, 7, 0xFF07B0},
      {"MID1F8", 0, 0, 0xF8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TTransMidiAction action(false);
    action.LoadFromString(c.text);
    locals[1] = c.pp;
    // Variable indexes run through the locals first and then the globals, so the local count is
    // subtracted to get the place within the globals.
    context.Globals.Set(VariableIndex("gg") - kLocalCount, c.gg);
    midiOut.Sent.clear();
    EXPECT_TRUE(action.ExecuteOutgoing(record));
    ASSERT_EQ(midiOut.Sent.size(), 1u);
    EXPECT_FALSE(midiOut.Sent[0].Long);
    EXPECT_EQ(midiOut.Sent[0].Message, c.message);
    EXPECT_EQ(midiOut.Sent[0].Aliases, nullptr) << "no ports named: every open output";
  }
}

// System exclusive templates of any length go whole as long messages: packed as a short
// message, one of up to three bytes left as a lone F0.
TEST_F(MidiActionRun, SendsSystemExclusiveTemplatesWholeAsBytes) {
  struct TCase {
    const char* text;
    std::vector<uint8_t> bytes;
  };
  // The last case holds two system exclusive messages in one template; they still leave in a
  // single send.
  const TCase cases[] = {
      {"MID1F0F7", {0xF0, 0xF7}},
      {"MID1F0ppF7", {0xF0, 0x7F, 0xF7}},
      {"MID1F07DppF7", {0xF0, 0x7D, 0x7F, 0xF7}},
      {"MID1F07Epp0601F7", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
      {"MID1F07Dpp01F7F07Dqq02F7", {0xF0, 0x7D, 0x7F, 0x01, 0xF7, 0xF0, 0x7D, 0x22, 0x02, 0xF7}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TTransMidiAction action(false);
    action.LoadFromString(c.text);
    // Only the low 8 bits are sent, so 0x17F goes out as 7F.
    locals[VariableIndex("pp")] = 0x17F;
    locals[VariableIndex("qq")] = 0x22;
    midiOut.Sent.clear();
    EXPECT_TRUE(action.ExecuteOutgoing(record));
    ASSERT_EQ(midiOut.Sent.size(), 1u);
    EXPECT_TRUE(midiOut.Sent[0].Long);
    EXPECT_EQ(midiOut.Sent[0].Data, c.bytes);
  }
}

TEST_F(MidiActionRun, SendsNothingWithoutPatternOrTarget) {
  TTransMidiAction empty(false);
  EXPECT_FALSE(empty.ExecuteOutgoing(record));

  TTransMidiAction action(false);
  action.LoadFromString("MID1C0pp");
  midiOut.PortOpen = false;
  EXPECT_FALSE(action.ExecuteOutgoing(record)) << "no open port took it";
  // The fake target records the attempt even with its port closed, so the send is counted although
  // the action reports failure.
  EXPECT_EQ(midiOut.Sent.size(), 1u);

  context.MidiOut = nullptr;
  EXPECT_FALSE(action.ExecuteOutgoing(record));
  TTransExecRec noContext;
  EXPECT_FALSE(action.ExecuteOutgoing(noContext));
  // Still the one attempt from above: without a target or a context, nothing is handed over.
  EXPECT_EQ(midiOut.Sent.size(), 1u);
}

TEST(MidiPortChoice, FirstListWithAnAliasWins) {
  TMidiAlias a("A", "", kAliasMidiOut);
  TMidiAlias b("B", "", kAliasMidiOut);
  TMidiAlias c("C", "", kAliasMidiOut);
  TMidiAliasList own, preset, project, empty;
  own.Add(&c);
  preset.Add(&a);
  project.Add(&b);
  // The result is the chosen list itself, not a merged one, so the first list with an alias hides
  // those after it. A null list is passed over like an empty one, and null comes back when no list
  // has an alias.
  EXPECT_EQ(ChoosePorts(&empty, &preset, &project), &preset);
  EXPECT_EQ(ChoosePorts(&own, &preset, &project), &own);
  EXPECT_EQ(ChoosePorts(&empty, &empty, &project), &project);
  EXPECT_EQ(ChoosePorts(&empty, nullptr, &project), &project);
  EXPECT_EQ(ChoosePorts(&empty, &empty, &empty), nullptr);
  EXPECT_EQ(ChoosePorts(&empty, nullptr, nullptr), nullptr);
}

TEST_F(MidiActionRun, OwnPortsLimitMatchingAndSending) {
  TMidiAlias keys("Keys", "dev", kAliasMidiIn);
  // The port number of an event is compared with this index.
  keys.PortIndex = 2;
  auto action = Incoming("MID1F0pp00F7");
  action->Ports.Add(&keys);
  EXPECT_FALSE(Receive(*action, {0xF0, 0x12}, 2));
  // From port 2 this channel message would break off the collection; from port 3 it is ignored
  // before it can do so.
  EXPECT_FALSE(Receive(*action, {0x90, 0x40, 0x7F}, 3));
  EXPECT_EQ(action->AssemblyCount(), 2) << "an event from another port changes nothing";
  EXPECT_TRUE(Receive(*action, {0x00, 0xF7}, 2));

  TMidiAlias synth("Synth", "dev", kAliasMidiOut);
  TTransMidiAction out(false);
  out.LoadFromString("MID1C005");
  out.Ports.Add(&synth);
  out.ExecuteOutgoing(record);
  ASSERT_EQ(midiOut.Sent.size(), 1u);
  // The target receives the action's own list by address, which tells it where to send.
  EXPECT_EQ(midiOut.Sent[0].Aliases, &out.Ports);
}

TEST_F(MidiActionRun, PresetDefaultsComeBeforeTheProjects) {
  TMidiAlias a("A", "", kAliasMidiOut);
  TMidiAlias b("B", "", kAliasMidiOut);
  TMidiAlias keys("Keys", "", kAliasMidiIn);
  keys.PortIndex = 4;
  TPresetHandler project(context, {});
  context.Project = &project;
  TTransList preset;
  preset.Project = &project;
  project.DefaultOutPorts.Add(&b);
  project.DefaultInPorts.Add(&keys);
  record.Preset = &preset;
  event.Preset = &preset;

  TTransMidiAction out(false);
  out.LoadFromString("MID1C005");
  // The preset has no output ports yet, so the project's are used. After one is added below, the
  // same action switches to the preset's without being read again.
  out.ExecuteOutgoing(record);
  preset.DefaultOutPorts.Add(&a);
  out.ExecuteOutgoing(record);
  ASSERT_EQ(midiOut.Sent.size(), 2u);
  EXPECT_EQ(midiOut.Sent[0].Aliases, &project.DefaultOutPorts);
  EXPECT_EQ(midiOut.Sent[1].Aliases, &preset.DefaultOutPorts);

  auto in = Incoming("MID1904060");
  // Neither the action nor the preset names input ports, so the project's Keys on port 4 decides.
  EXPECT_FALSE(Receive(*in, {0x90, 0x40, 0x60}, 3)) << "the project's input ports apply";
  EXPECT_TRUE(Receive(*in, {0x90, 0x40, 0x60}, 4));
  // The project is local to this test while the context belongs to the fixture, so the pointer
  // must not remain.
  context.Project = nullptr;
}

TEST_F(MidiActionRun, LogsWhatMatchedAndWhatWasSent) {
  test::TLogMainThread logThread(context);
  TRecordingLog log;
  event.PresetIndex = 0;
  event.EntryIndex = 2;
  record.PresetIndex = 3;
  record.EntryIndex = 1;
  auto withVariables = Incoming("MID190ppqq");
  auto literal = Incoming("MID1904060");
  auto sysex = Incoming("MID1F0pp00F7");
  TTransMidiAction out(false);
  out.LoadFromString("MID1C0pp");
  TTransMidiAction longOut(false);
  longOut.LoadFromString("MID1F07E7F0601F7");
  locals[1] = 300;

  // Matches before a log is attached, so it leaves no line.
  Receive(*literal, {0x90, 0x40, 0x60});
  context.SetLogOutput(&log);
  Receive(*withVariables, {0x90, 0x40, 0x7F});
  Receive(*literal, {0x90, 0x40, 0x60});
  // Neither this miss nor the first part of the system exclusive message below is logged; only a
  // completed match is.
  Receive(*literal, {0x90, 0x40, 0x61});
  Receive(*sysex, {0xF0, 0x12});
  Receive(*sysex, {0x00, 0xF7});
  out.ExecuteOutgoing(record);
  longOut.ExecuteOutgoing(record);
  midiOut.PortOpen = false;
  out.ExecuteOutgoing(record);
  // Lines reach the log only when delivered, so this has to come before the comparison.
  logThread.Deliver();

  // Six lines from nine calls. The numbers are preset and entry index, 0.2 from the event and 3.1
  // from the record. The assembled message is shown whole with its variables, and pp = 300 appears
  // as the 2C actually sent.
  EXPECT_EQ(log.Lines, (std::vector<std::string>{
                           "IN 0.2: MIDI 90 40 7F,  pp=0x40 qq=0x7F",
                           "IN 0.2: MIDI 90 40 60",
                           "IN 0.2: MIDI 4 bytes: F0 12 00 F7,  pp=0x12",
                           "OUT 3.1: MIDI C0 2C",
                           "OUT 3.1: MIDI 6 bytes: F0 7E 7F 06 01 F7",
                           "OUT 3.1: MIDI C0 2C [port closed]",
                       }));
}

TEST(MidiMessageText, ShowsAtMostTwentyBytes) {
  std::vector<uint8_t> sysex30(30, 0x11);
  sysex30.front() = 0xF0;
  sysex30.back() = 0xF7;
  // Takes the last 20 of the 30 bytes, so F7 is already at the end and only the first byte needs
  // setting.
  std::vector<uint8_t> sysex20(sysex30.begin() + 10, sysex30.end());
  sysex20.front() = 0xF0;
  const std::vector<uint8_t> shortMessage{0x90, 0x40, 0x7F};
  const std::vector<uint8_t> sixBytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  const std::vector<uint8_t> earlyEnd{0xF0, 0x01, 0xF7, 0x02};

  const std::string nineteen = "F0" + Repeat(" 11", 18);
  EXPECT_EQ(MessageText(shortMessage.data(), 3), "MIDI 90 40 7F");
  EXPECT_EQ(MessageText(sixBytes.data(), 6), "MIDI 6 bytes: F0 7E 7F 06 01 F7");
  // The listing stops before an F7 that comes too early, while the length still counts all four
  // bytes.
  EXPECT_EQ(MessageText(earlyEnd.data(), 4), "MIDI 4 bytes: F0 01");
  EXPECT_EQ(MessageText(sysex20.data(), 20), "MIDI 20 bytes: " + nineteen + " F7");
  // Past 20 bytes, the first 19 and the last one are shown with dots between them, so the closing
  // byte stays visible.
  EXPECT_EQ(MessageText(sysex30.data(), 30), "MIDI 30 bytes: " + nineteen + "...F7");
}

TEST_F(MidiActionRun, MatchingAndShortSendsDoNotAllocate) {
  TMidiAlias keys("Keys", "dev", kAliasMidiIn);
  keys.PortIndex = 0;
  auto note = Incoming("MID190ppqq");
  note->Ports.Add(&keys);
  auto sysex = Incoming("MID1F0pp00F7");
  TTransMidiAction out(false);
  out.LoadFromString("MID1B0ggpp");
  test::TLogMainThread logThread(context);
  TLastLineLog log;
  const std::vector<uint8_t> noteOn{0x90, 0x40, 0x7F};
  const std::vector<uint8_t> sysexStart{0xF0, 0x12};
  const std::vector<uint8_t> sysexEnd{0x00, 0xF7};
  // Points the event at vectors built beforehand. Receive takes its bytes by value, and building
  // that vector would itself allocate and spoil the count.
  auto feed = [&](TTransMidiAction& action, const std::vector<uint8_t>& bytes) {
    event.Data = bytes.data();
    event.DataLength = static_cast<int32_t>(bytes.size());
    return action.MatchIncoming(event);
  };

  for (bool logging : {false, true}) {
    SCOPED_TRACE(logging ? "logging" : "not logging");
    context.SetLogOutput(logging ? &log : nullptr);
    midiOut.Sent.clear();
    // Created after the log is switched and the sent list cleared, so that only the matches and
    // the send are measured.
    TAllocationCounter counter;
    EXPECT_TRUE(feed(*note, noteOn));
    EXPECT_FALSE(feed(*sysex, sysexStart));
    EXPECT_TRUE(feed(*sysex, sysexEnd));
    EXPECT_TRUE(out.ExecuteOutgoing(record));
    EXPECT_EQ(counter.Count(), 0u);
  }
  logThread.Deliver();
  // Only the second pass logs: the note, the completed system exclusive message and the send.
  EXPECT_EQ(log.Count, 3);
  // Both values are 00 although the note matched with pp = 0x40, because that went into the
  // event's locals while sending reads the record's, which were never set.
  EXPECT_EQ(log.Last.View(), "OUT 0.0: MIDI B0 00 00");
}

}  // namespace
}  // namespace korvane
