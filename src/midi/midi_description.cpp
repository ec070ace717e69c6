/*
 * Turns hexadecimal MIDI text into a readable description. DescribeMidiText strips the spaces and
 * walks the data, asking DescribeOneMessage for one message at a time and moving on by its
 * Consumed count, with 0 ending the walk. A message is parsed, then matched to a row of
 * kFormatRows, whose Fields value picks how its data bytes are written. Control changes that
 * select a parameter are first offered to DescribeParameterRun, which can fold up to four messages
 * into one text. Positions are 1-based, and a data byte that is not hex keeps its characters.
 */
#include "midi/midi_description.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "base/text_helpers.h"
#include "midi/format_text.h"
#include "midi/midi_names.h"

namespace korvane {

namespace {

constexpr size_t kMessageChars = 6;  // status and two data bytes

struct TParsedByte {
  int Value = -1;    // -1: not two hex digits
  std::string Text;  // a data byte's decimal value, or its characters as written
  bool IsHex() const { return Value >= 0; }
};

struct TParsedMessage {
  size_t Remaining = 0;
  int Status = -1;
  TParsedByte First;
  TParsedByte Second;
};

// ParseMessage calls this only when both characters exist. "40" gives 64 and the text "64", while
// "xx" gives a negative value and the text "xx".
TParsedByte ParseDataByte(std::string_view data, size_t position) {
  TParsedByte parsed;
  parsed.Value = ReadHexAt(data, position, 2);
  parsed.Text =
      parsed.IsHex() ? std::to_string(parsed.Value) : std::string(data.substr(position - 1, 2));
  return parsed;
}

TParsedMessage ParseMessage(std::string_view data, size_t position) {
  TParsedMessage message;
  // Keeps position - 1 from wrapping and, once the data is used up, leaves Status at -1, which no
  // row matches.
  if (position < 1 || position > data.size()) return message;
  message.Remaining = data.size() - (position - 1);
  // Each part is read only when all its characters are there; a truncated message keeps defaults,
  // and the Needed check then rejects it.
  if (message.Remaining >= 2) message.Status = ReadHexAt(data, position, 2);
  if (message.Remaining >= 4) message.First = ParseDataByte(data, position + 2);
  if (message.Remaining >= 6) message.Second = ParseDataByte(data, position + 4);
  return message;
}

enum class TFields : uint8_t {
  kNone,
  kNote,        // note text, second data byte
  kController,  // controller text, second data byte
  kFirstByte,
  kPitch,
  kQuarterFrame,
  kSongPosition,
};

struct TFormatRow {
  int Status;  // high nibble only for channel messages
  size_t Needed;
  std::string_view Format;
  TFields Fields;
};

constexpr int kControlChange = 0xB0;

constexpr std::array<TFormatRow, 17> kFormatRows{{
    {0x80, 6, "Note Off #%s: %s, vel %s", TFields::kNote},
    {0x90, 6, "Note On #%s: %s, vel %s", TFields::kNote},
    {0xA0, 6, "Aftertouch #%s: %s, %s", TFields::kNote},
    {kControlChange, 6, "CC #%s: %s, %s", TFields::kController},
    {0xC0, 4, "Program Change #%s: %s", TFields::kFirstByte},
    {0xD0, 4, "Channel Pressure #%s: %s", TFields::kFirstByte},
    {0xE0, 6, "PitchWheel #%s: %s", TFields::kPitch},
    {0xF1, 4, "MTC Quarter Frame: %s,%s", TFields::kQuarterFrame},
    {0xF2, 6, "Song Position Pointer: %s", TFields::kSongPosition},
    {0xF3, 4, "Song Select: %s", TFields::kFirstByte},
    {0xF6, 2, "Tune Request", TFields::kNone},
    {0xF8, 2, "Timing Clock", TFields::kNone},
    {0xFA, 2, "Song Start", TFields::kNone},
    {0xFB, 2, "Song Continue", TFields::kNone},
    {0xFC, 2, "Song Stop", TFields::kNone},
    {0xFE, 2, "Active Sensing", TFields::kNone},
    {0xFF, 2, "System Reset", TFields::kNone},
}};

bool IsChannelMessage(int status) {
  return status >= 0x80 && status < 0xF0;
}

const TFormatRow* FindRow(int status) {
  // 0x93 is looked up as 0x90, while system messages need their exact status; a status without a
  // row, such as 0xF0, gives null.
  int key = IsChannelMessage(status) ? (status & 0xF0) : status;
  for (const TFormatRow& row : kFormatRows) {
    if (row.Status == key) return &row;
  }
  return nullptr;
}

std::string NoteText(const TParsedByte& note) {
  return note.IsHex() ? NoteName(note.Value) : FormatText("Note %s", {note.Text});
}

std::string ControllerText(const TParsedByte& controller) {
  return controller.IsHex() ? ControllerName(controller.Value)
                            : UnnamedControllerText(controller.Text);
}

std::string PitchText(const TParsedByte& low, const TParsedByte& high) {
  if (!low.IsHex() || !high.IsHex()) return low.Text + "," + high.Text;
  // The high byte counts in steps of 128 and 8192 is the centre, so bytes 0 and 64 give 0. The
  // range is lopsided, hence a divisor for each side: 16383 - 8192 = 8191 shows as +100.0%, and 0
  // - 8192 as -100.0%.
  int value = low.Value + high.Value * 128 - 8192;
  double percent = value > 0 ? value / 8191.0 * 100 : value / 8192.0 * 100;
  char number[32];
  std::snprintf(number, sizeof number, "%3.1f", percent);
  return (value > 0 ? "+" : "") + std::string(number) + "%";
}

std::string SongPositionText(const TParsedByte& low, const TParsedByte& high) {
  if (!low.IsHex() || !high.IsHex()) return low.Text + "," + high.Text;
  // Low byte first: 16 and 2 give 16 + 2 * 128 = 272.
  return std::to_string(low.Value + high.Value * 128);
}

// The slots one run of parameter messages fills, each at most once.
class TParameterRun {
 public:
  static bool IsSelector(int controller) { return controller >= 98 && controller <= 101; }

  // Takes the value into the controller's slot; false when it has none or it is taken.
  bool Take(int controller, const std::string& value) {
    int slot = SlotOf(controller);
    // An empty string marks a free slot. A controller that is not hex arrives as a negative number
    // and finds no slot, so it never joins a run.
    if (slot < 0 || !slots_[slot].empty()) return false;
    slots_[slot] = value;
    return true;
  }

  bool Selected() const {
    // Both halves must be of one kind: 99 with 100 selects nothing.
    return (Filled(kNrpnMsb) && Filled(kNrpnLsb)) || (Filled(kRpnMsb) && Filled(kRpnLsb));
  }

  std::string Text() const {
    // Relies on Selected having held, so that a filled NRPN MSB implies its LSB. The data LSB is
    // written before the MSB whatever order the messages had.
    std::string text = Filled(kNrpnMsb)
                           ? FormatText("NRPN: MSB=%s LSB=%s", {slots_[kNrpnMsb], slots_[kNrpnLsb]})
                           : FormatText("RPN: MSB=%s LSB=%s", {slots_[kRpnMsb], slots_[kRpnLsb]});
    if (Filled(kDataLsb) || Filled(kDataMsb)) text += ", data:";
    if (Filled(kDataLsb)) text += " LSB: " + slots_[kDataLsb];
    if (Filled(kDataMsb)) text += " MSB: " + slots_[kDataMsb];
    return text;
  }

 private:
  enum TSlot { kNrpnMsb, kNrpnLsb, kRpnMsb, kRpnLsb, kDataMsb, kDataLsb, kSlotCount };

  // In the order of TSlot, because the index ties a controller to its slot.
  static constexpr std::array<int, kSlotCount> kSlotControllers{99, 98, 101, 100, 6, 38};

  static int SlotOf(int controller) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
      if (kSlotControllers[slot] == controller) return slot;
    }
    return -1;
  }

  bool Filled(TSlot slot) const { return !slots_[slot].empty(); }

  std::array<std::string, kSlotCount> slots_;
};

// Selecting a parameter takes two control changes on one channel, and up to two data entry
// messages may follow. Consumed stays 0 when the first message, a selector, finds no partner.
TMessageDescription DescribeParameterRun(std::string_view data, size_t position,
                                         const TParsedMessage& first) {
  TParameterRun run;
  run.Take(first.First.Value, first.Second.Text);
  auto joins = [&](size_t index, bool selector) {
    TParsedMessage next = ParseMessage(data, position + index * kMessageChars);
    // Take comes last since it alters the run: a message that fails an earlier test must not fill
    // a slot. An equal status also means the same channel.
    return next.Status == first.Status && next.Remaining >= kMessageChars &&
           TParameterRun::IsSelector(next.First.Value) == selector &&
           run.Take(next.First.Value, next.Second.Text);
  };
  if (!joins(1, true) || !run.Selected()) return {};
  // A further selector starts a run of its own instead of vanishing into this one.
  size_t count = 2;
  // "B06300B06220B00612" joins controllers 99, 98 and 6 into "NRPN: MSB=0 LSB=32, data: MSB: 18"
  // and consumes 18 characters. A repeated data controller ends the run, as its slot is taken.
  while (count < 4 && joins(count, false))
    ++count;
  return {run.Text(), count * kMessageChars};
}

}  // namespace

TMessageDescription DescribeOneMessage(std::string_view data, size_t position) {
  TParsedMessage message = ParseMessage(data, position);
  const TFormatRow* row = FindRow(message.Status);
  // The empty result has Consumed 0, which makes DescribeMidiText stop.
  if (row == nullptr || message.Remaining < row->Needed) return {};

  // With only one message left no partner can follow; a selector without one falls through to the
  // plain CC text.
  if (row->Status == kControlChange && TParameterRun::IsSelector(message.First.Value) &&
      message.Remaining >= 2 * kMessageChars) {
    TMessageDescription run = DescribeParameterRun(data, position, message);
    if (run.Consumed > 0) return run;
  }

  // Low nibble plus one, so 0x93 shows channel 4; the system formats have no place for it.
  std::string channel = std::to_string((message.Status & 0x0F) + 1);
  std::string text;
  switch (row->Fields) {
    case TFields::kNone:
      text = row->Format;
      break;
    case TFields::kNote:
      text = FormatText(row->Format, {channel, NoteText(message.First), message.Second.Text});
      break;
    case TFields::kController:
      text = FormatText(row->Format, {channel, ControllerText(message.First), message.Second.Text});
      break;
    case TFields::kFirstByte:
      // Song Select has a single place, so a channel passed first would appear as the song number.
      text = IsChannelMessage(message.Status)
                 ? FormatText(row->Format, {channel, message.First.Text})
                 : FormatText(row->Format, {message.First.Text});
      break;
    case TFields::kPitch:
      text = FormatText(row->Format, {channel, PitchText(message.First, message.Second)});
      break;
    case TFields::kQuarterFrame:
      // One data byte: its piece number (high nibble) and value (low nibble) fill the two
      // places; a variable cannot be split, so it stands for the whole byte.
      text = message.First.IsHex()
                 ? FormatText(row->Format, {std::to_string(message.First.Value >> 4),
                                            std::to_string(message.First.Value & 0x0F)})
                 : FormatText(row->Format, {message.First.Text, ""});
      break;
    case TFields::kSongPosition:
      text = FormatText(row->Format, {SongPositionText(message.First, message.Second)});
      break;
  }
  return {std::move(text), row->Needed};
}

std::string DescribeMidiText(std::string_view text, bool fallbackToRaw) {
  std::string data;
  for (char c : text) {
    if (c != ' ') data += c;
  }
  std::string description;
  size_t position = 1;
  do {
    TMessageDescription message = DescribeOneMessage(data, position);
    // With nothing described yet, the break leaves the description empty for the fallback;
    // otherwise the unreadable rest is appended in raw form.
    if (message.Consumed == 0) {
      if (!description.empty()) {
        description += " - ";
        for (size_t i = position; i <= data.size(); ++i) {
          description += data[i - 1];
          // Even positions end a byte, since each message consumes whole pairs counted from
          // position 1.
          if (i % 2 == 0) description += ' ';
        }
      }
      break;
    }
    if (!description.empty()) description += " - ";
    description += message.Text;
    position += message.Consumed;
  } while (position < data.size());
  // Gives back the caller's own spelling, spaces included, when not even the first message could
  // be described.
  if (description.empty() && fallbackToRaw) description = text;
  return description;
}

}  // namespace korvane
