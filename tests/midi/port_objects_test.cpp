/*
 * Tests MIDI ports on an in-memory loopback system, and on a scripted one where a failure or an
 * unusual message has to be staged. A port is bound with SetDeviceID and then opened; an input
 * also needs Start before messages reach its handlers, and an output sends only while open. An
 * open port is listed by display name in OpenPortNames, where true selects outputs and false
 * inputs, and a loopback input refuses to open while its output is listed there. NameDevices,
 * checked near the end, tells devices with equal names apart by numbering them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "midi/device_naming.h"
#include "midi/dummy_midi_ports.h"
#include "midi/midi_errors.h"
#include "midi/midi_ports.h"
#include "midi/open_port_names.h"
#include "platform/loopback/loopback_midi_system.h"
#include "scripted_midi_system.h"
#include "support/alloc_counter.h"

namespace korvane {
namespace {

using TBytes = std::vector<uint8_t>;
constexpr auto kIn = TMidiDirection::Input;
constexpr auto kOut = TMidiDirection::Output;

static_assert(!std::is_base_of_v<EMidiError, EMidiInputError>,
              "handlers of output and bus errors must not catch input errors");
static_assert(std::is_base_of_v<EMidiError, EMidiOutputError>);

// A loopback with devices in both directions and ports bound by name.
class PortTest : public ::testing::Test {
 protected:
  // The scan is what brings the new device into the listing that DeviceCount and DeviceName read.
  void Add(TMidiDirection direction, const std::string& name) {
    midi.AddDevice(direction, name);
    midi.ScanDevices();
  }
  // Compares with case and gives -1 when the name is not listed. SetDeviceID would take that -1 as
  // a binding without a name, so Input and Output add a missing device first.
  static int IndexOf(TMidiSystem& system, TMidiDirection direction, const std::string& name) {
    for (int i = 0; i < system.DeviceCount(direction); ++i) {
      if (system.DeviceName(direction, i) == name) return i;
    }
    return -1;
  }
  std::unique_ptr<TMidiInput> Input(const std::string& name) {
    if (IndexOf(midi, kIn, name) < 0) Add(kIn, name);
    auto port = std::make_unique<TMidiInput>(midi);
    port->SetDeviceID(IndexOf(midi, kIn, name));
    return port;
  }
  std::unique_ptr<TMidiOutput> Output(const std::string& name) {
    if (IndexOf(midi, kOut, name) < 0) Add(kOut, name);
    auto port = std::make_unique<TMidiOutput>(midi);
    port->SetDeviceID(IndexOf(midi, kOut, name));
    return port;
  }
  // Records what reaches the port's short and long handlers.
  void Record(TMidiInputBase& port) {
    // Record has to be called before Open, because a port takes up its handlers when it opens. The
    // handlers write into the fixture, and each expects to be called with handled still false.
    port.SetDirectShortHandler([this](TMidiInputBase& sender, uint32_t message, bool& handled) {
      EXPECT_FALSE(handled);
      senders.push_back(&sender);
      shorts.push_back(message);
    });
    port.SetDirectLongHandler(
        [this](TMidiInputBase&, const uint8_t* data, int32_t length, bool& handled) {
          EXPECT_FALSE(handled);
          // Copies the bytes, so the test does not rely on data after the handler returns.
          longs.emplace_back(data, data + length);
        });
  }

  // The ports are built on this system; as locals of the test bodies they are destroyed before it.
  TLoopbackMidiSystem midi;
  std::vector<TMidiInputBase*> senders;
  std::vector<uint32_t> shorts;
  std::vector<TBytes> longs;
};

TEST_F(PortTest, DisplayNameCarriesTheInstanceFromTheSecondOn) {
  TDummyMidiOut port("Synth");
  const struct {
    int32_t Instance;
    const char* Expected;
  } cases[] = {{0, "Synth"}, {1, "Synth"}, {2, "Synth (2)"}, {12, "Synth (12)"}};
  for (const auto& c : cases) {
    port.InstanceNumber = c.Instance;
    EXPECT_EQ(port.DisplayName(), c.Expected) << c.Instance;
  }
}

TEST_F(PortTest, SetDeviceIdBindsListedDevicesAndUnbindsAnythingElse) {
  Add(kOut, "Synth");
  TMidiOutput port(midi);
  port.SetDeviceID(0);
  EXPECT_EQ(port.DeviceID, 0);
  EXPECT_EQ(port.Name, "Synth");

  port.SetDeviceID(-1);  // no mapper exists: bound, without a name
  EXPECT_EQ(port.DeviceID, -1);
  EXPECT_EQ(port.Name, "");

  port.SetDeviceID(0);
  // Index 1 is past the only device. The port was bound again just before, so the checks show that
  // its name is cleared and not merely empty from the start.
  port.SetDeviceID(1);
  EXPECT_EQ(port.DeviceID, TMidiDeviceBase::kNoDevice);
  EXPECT_EQ(port.Name, "");
  EXPECT_EQ(port.InterfaceName, "");

  port.Open();
  EXPECT_FALSE(port.IsOpen()) << "an unbound port does not open";
}

TEST_F(PortTest, EnumerationListsEveryNamedDeviceAndNothingWithoutDevices) {
  TMidiOutputList outputs;
  EnumerateOutputs(midi, outputs);
  EXPECT_TRUE(outputs.empty());

  Add(kIn, "Keys");
  Add(kIn, "Pads");
  TMidiInputList inputs;
  EnumerateInputs(midi, inputs);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[1]->Name, "Pads");
  EXPECT_EQ(inputs[1]->DeviceID, 1);
  EXPECT_EQ(inputs[1]->GetKindName(), "MIDI In");
  EXPECT_FALSE(inputs[1]->IsOpen());
}

TEST_F(PortTest, InputDeliversShortAndLongMessagesWithItselfAsSender) {
  auto port = Input("Keys");
  Record(*port);
  port->Open();
  ASSERT_TRUE(port->IsOpen());
  // Short messages are packed from the low byte up: 0x403C90 is 0x90, 0x3C, 0x40. The false result
  // means that no port took it.
  EXPECT_FALSE(midi.InjectShort("Keys", 0x403C90)) << "not started yet";
  port->Start();
  EXPECT_TRUE(port->IsStarted());
  midi.InjectShort("Keys", 0x403C90);
  const TBytes sysex = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  midi.Inject("Keys", sysex);
  EXPECT_EQ(shorts, (std::vector<uint32_t>{0x403C90}));
  EXPECT_EQ(senders, (std::vector<TMidiInputBase*>{port.get()}));
  EXPECT_EQ(longs, (std::vector<TBytes>{sysex}));

  port->Stop();
  EXPECT_FALSE(port->IsStarted());
  port->Close();
  EXPECT_FALSE(port->IsOpen());
  EXPECT_FALSE(midi.InjectShort("Keys", 0x403C90));
}

TEST_F(PortTest, ClockPassesAndActiveSensingNotByDefaultBothFollowTheirSettings) {
  auto port = Input("Keys");
  Record(*port);
  EXPECT_FALSE(port->GetReceiveActiveSensing());
  EXPECT_TRUE(port->GetReceiveClock());
  port->Open();
  port->Start();
  // Each round returns only its own messages: 0xF8 is clock, 0xFE active sensing and 0xFA start.
  // Start arrives in both rounds, so the clock setting does not filter it along with 0xF8.
  const auto inject = [&] {
    shorts.clear();
    midi.InjectShort("Keys", 0xF8);
    midi.InjectShort("Keys", 0xFE);
    midi.InjectShort("Keys", 0xFA);
    return shorts;
  };
  EXPECT_EQ(inject(), (std::vector<uint32_t>{0xF8, 0xFA}));
  // Changed while open: the input thread reads them per message.
  port->SetReceiveActiveSensing(true);
  port->SetReceiveClock(false);
  EXPECT_EQ(inject(), (std::vector<uint32_t>{0xFE, 0xFA}));
}

TEST_F(PortTest, EmptySystemExclusiveMessageStillReachesTheLongHandler) {
  test::TScriptedMidiSystem scripted;
  scripted.Inputs = {"Keys"};
  TMidiInput port(scripted);
  port.SetDeviceID(0);
  int calls = 0;
  int32_t length = -1;
  port.SetDirectLongHandler([&](TMidiInputBase&, const uint8_t*, int32_t size, bool&) {
    ++calls;
    length = size;
  });
  port.Open();
  port.Start();
  scripted.Handlers.Long({});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(length, 0);
}

TEST_F(PortTest, HandlersSetWhileOpenApplyFromTheNextOpen) {
  auto port = Input("Keys");
  int first = 0;
  int second = 0;
  port->SetDirectShortHandler([&](TMidiInputBase&, uint32_t, bool&) { ++first; });
  port->Open();
  port->Start();
  port->SetDirectShortHandler([&](TMidiInputBase&, uint32_t, bool&) { ++second; });
  // Still goes to the first handler, since the port keeps using the one it opened with; only the
  // message after the reopening goes to the second.
  midi.InjectShort("Keys", 0x90);
  port->Close();
  port->Open();
  port->Start();
  midi.InjectShort("Keys", 0x90);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST_F(PortTest, OpenFailuresCarryThePortNameTheSystemTextAndItsCode) {
  auto input = Input("Keys");
  auto output = Output("Synth");
  midi.RemoveDevice(kIn, "Keys");  // still in the listing, gone from the system
  midi.RemoveDevice(kOut, "Synth");
  try {
    input->Open();
    FAIL() << "opened a removed input";
  } catch (const EMidiInputError& error) {
    EXPECT_STREQ(error.what(),
                 "Cannot open MIDI input device \"Keys\":\r\nThe device is not present.");
    EXPECT_EQ(error.Code, static_cast<int>(TMidiSystemErrorCode::NoSuchDevice));
  }
  EXPECT_FALSE(input->IsOpen());

  test::TScriptedMidiSystem scripted;
  scripted.Outputs = {"Synth"};
  TMidiOutput silent(scripted);
  silent.SetDeviceID(0);
  silent.InstanceNumber = 2;
  // The system error has no text of its own, so the port's message falls back to "Unspecified
  // error"; the code is still passed on.
  scripted.Failure = std::make_unique<EMidiSystemError>(TMidiSystemErrorCode::Failed, "");
  try {
    silent.Open();
    FAIL() << "the open should have failed";
  } catch (const EMidiOutputError& error) {
    EXPECT_STREQ(error.what(),
                 "Cannot open MIDI output device \"Synth (2)\":\r\nUnspecified error");
    EXPECT_EQ(error.Code, static_cast<int>(TMidiSystemErrorCode::Failed));
  }
  EXPECT_FALSE(OpenPortNames(true).Contains("Synth (2)")) << "a failed open lists nothing";
}

TEST_F(PortTest, OutputSendsShortAndLongMessagesOnlyWhileOpen) {
  auto port = Output("Synth");
  EXPECT_FALSE(port->SendShortMsg(0x403C90)) << "closed";
  port->Open();
  EXPECT_TRUE(port->SendShortMsg(0x403C90));
  EXPECT_TRUE(port->SendShort(0xB0, 0x07, 0x64));
  const TBytes sysex = {0xF0, 0x43, 0x10, 0xF7};
  EXPECT_TRUE(port->SendLong(sysex.data(), static_cast<int32_t>(sysex.size())));
  // TakeSent hands over the recorded messages and empties the record, so the check after Close
  // sees only what was sent since.
  EXPECT_EQ(midi.TakeSent("Synth"),
            (std::vector<TBytes>{{0x90, 0x3C, 0x40}, {0xB0, 0x07, 0x64}, sysex}));
  port->Close();
  EXPECT_FALSE(port->SendShortMsg(0x403C90));
  EXPECT_FALSE(port->SendLong(sysex.data(), 4));
  EXPECT_TRUE(midi.TakeSent("Synth").empty());
}

TEST_F(PortTest, EmptyLongSendFailsWithoutAllocating) {
  auto port = Output("Synth");
  port->Open();
  const uint8_t byte = 0xF0;
  // Counts from after Open, so it covers the two refused sends and the two successful ones, but
  // not the cost of opening.
  test::TAllocationCounter counter;
  EXPECT_FALSE(port->SendLong(&byte, 0));
  EXPECT_FALSE(port->SendLong(nullptr, 0));
  EXPECT_TRUE(port->SendShortMsg(0x403C90));
  EXPECT_TRUE(port->SendLong(&byte, 1));
  EXPECT_EQ(counter.Count(), 0u);
}

TEST_F(PortTest, LongSendInChunksSendsPiecesOfAThousandAndWaitsBetweenThem) {
  auto port = Output("Synth");
  port->Open();
  TBytes dump(2500);
  // The values stay below 0x80 and repeat every 128 bytes. As 1000 is no multiple of 128, the
  // pieces start at 0, 104 and 80, so one taken from the wrong piece's offset shows.
  for (size_t i = 0; i < dump.size(); ++i)
    dump[i] = static_cast<uint8_t>(i & 0x7F);
  int waits = 0;
  const TMidiOutputBase::TWaitProc wait = [&](TMidiOutputBase& sender, bool& proceed) {
    EXPECT_EQ(&sender, port.get());
    EXPECT_TRUE(proceed);
    ++waits;
  };
  // 2500 bytes go out as 1000, 1000 and 500, with a wait after the first and the second.
  EXPECT_EQ(port->SendLongInChunks(dump.data(), 2500, wait), 2500);
  EXPECT_EQ(waits, 2) << "between pieces, not after the last";
  const auto sent = midi.TakeSent("Synth");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], TBytes(dump.begin(), dump.begin() + 1000));
  EXPECT_EQ(sent[2], TBytes(dump.begin() + 2000, dump.end()));

  const TMidiOutputBase::TWaitProc cancel = [](TMidiOutputBase&, bool& proceed) {
    proceed = false;
  };
  // Refusing to proceed ends the send after the first piece, and the result counts the 1000 bytes
  // already out.
  EXPECT_EQ(port->SendLongInChunks(dump.data(), 2500, cancel), 1000);
  midi.TakeSent("Synth");

  // The back end refuses a piece (here: the device went away): the count says what went out.
  midi.RemoveDevice(kOut, "Synth");
  EXPECT_EQ(port->SendLongInChunks(dump.data(), 2500, wait), 0);
  port->Close();
  EXPECT_EQ(port->SendLongInChunks(dump.data(), 2500, wait), 0);
}

TEST_F(PortTest, CloseWaitsForSendsInProgressAndLaterSendsFail) {
  auto port = Output("Synth");
  port->Open();
  std::atomic<bool> stop{false};
  std::atomic<int64_t> taken{0};
  std::thread sender([&] {
    while (!stop.load()) {
      if (port->SendShortMsg(0xF8)) taken.fetch_add(1);
      // Drains the record on every pass so that it does not grow for as long as the thread sends.
      midi.TakeSent("Synth");
    }
  });
  for (int i = 0; i < 200; ++i) {
    // Once Close returns, no send is under way and a new one fails; the other thread keeps sending
    // throughout, so Close may meet it in the middle of a send.
    port->Close();
    EXPECT_FALSE(port->SendShortMsg(0xF8));
    port->Open();
  }
  stop = true;
  sender.join();
  EXPECT_TRUE(port->IsOpen());
}

TEST_F(PortTest, CloneCopiesBindingNamingAndHandlersButNotTheOpenState) {
  auto port = Input("Keys");
  Record(*port);
  // These settings differ from the defaults, so a value that Clone left out would show up.
  // PortIndex is the exception: the copy starts again at 0.
  port->InstanceNumber = 3;
  port->CheckFeedback = false;
  port->PortIndex = 7;
  port->SetReceiveActiveSensing(true);
  port->SetReceiveClock(false);
  port->Open();
  const auto copy = port->Clone();
  // The cast throws if Clone returns another type; input refers into copy, which must outlive it.
  auto& input = dynamic_cast<TMidiInput&>(*copy);
  EXPECT_EQ(input.DeviceID, port->DeviceID);
  EXPECT_EQ(input.DisplayName(), "Keys (3)");
  EXPECT_FALSE(input.CheckFeedback);
  EXPECT_EQ(input.PortIndex, 0);
  EXPECT_FALSE(input.IsOpen());
  EXPECT_TRUE(input.GetReceiveActiveSensing());
  EXPECT_FALSE(input.GetReceiveClock());
  EXPECT_TRUE(input.GetDirectShortHandler());
  EXPECT_TRUE(input.GetDirectLongHandler());
}

TEST_F(PortTest, PlaceholdersNeverOpenNorSend) {
  TDummyMidiIn in("Keys");
  TDummyMidiOut out("Synth");
  EXPECT_EQ(in.GetKindName(), "Dummy MIDI In");
  EXPECT_EQ(out.GetKindName(), "Dummy MIDI Out");
  EXPECT_EQ(out.DeviceID, TMidiDeviceBase::kNoDevice);
  EXPECT_EQ(out.DeviceCount(), 0);
  in.Open();
  EXPECT_FALSE(in.IsOpen()) << "unbound: Open does nothing";
  // -1 counts as a binding, so Open now gets past the unbound check and throws, where the unbound
  // input above did nothing.
  out.SetDeviceID(-1);
  EXPECT_THROW(
      {
        try {
          out.Open();
        } catch (const EMidiError& error) {
          EXPECT_STREQ(error.what(), "Cannot open dummy MIDI device.");
          throw;
        }
      },
      EMidiError);
  const uint8_t byte = 0xF0;
  EXPECT_FALSE(out.SendShortMsg(0x90));
  EXPECT_FALSE(out.SendLong(&byte, 1));
  EXPECT_EQ(out.SendLongInChunks(&byte, 1, nullptr), 0);
  EXPECT_EQ(out.Clone()->Name, "Synth");
}

// The feedback test: an outside loopback device must not be opened in both directions.
class FeedbackTest : public PortTest {};

TEST_F(FeedbackTest, LoopbackInputDoesNotOpenWhileItsOutputIsOpen) {
  auto output = Output("LoopBE Internal MIDI");
  auto input = Input("loopbe internal midi");  // names compare without case
  // The output has to open first: the input's Open looks for its own name among the open outputs.
  output->Open();
  EXPECT_TRUE(OpenPortNames(true).Contains("LOOPBE INTERNAL MIDI"));
  try {
    input->Open();
    FAIL() << "opened a feedback loop";
  } catch (const EVirtualMIDIFeedback& error) {
    EXPECT_STREQ(error.what(),
                 "Opening \"loopbe internal midi\" would create a virtual feedback loop !");
  }
  EXPECT_FALSE(input->IsOpen());
  EXPECT_FALSE(OpenPortNames(false).Contains("loopbe internal midi"));

  input->CheckFeedback = false;
  input->Open();
  EXPECT_TRUE(input->IsOpen());
  EXPECT_TRUE(OpenPortNames(false).Contains("LoopBE Internal MIDI"));
  input->Close();
  output->Close();
  EXPECT_FALSE(OpenPortNames(true).Contains("LoopBE Internal MIDI"));
}

TEST_F(FeedbackTest, OnlyTheKnownLoopbackPrefixesAreTested) {
  // Names match by prefix and without case: "lb4 port" counts as LB4, while LB5 is not known and
  // "MIDI Yoke 1" lacks the Junction or NT part.
  const struct {
    const char* Name;
    bool Loopback;
  } cases[] = {
      {"LB1", true},
      {"lb4 port", true},
      {"MIDI Yoke Junction: 1", true},
      {"MIDI Yoke NT: 2", true},
      {"Maple Midi Out", true},
      {"Sonic Foundry", true},
      {"LB5", false},
      {"MIDI Yoke 1", false},
      {"Synth", false},
      {"Midi Through Port-0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsLoopbackDeviceName(c.Name), c.Loopback) << c.Name;
  }
  auto output = Output("Synth");
  auto input = Input("Synth");
  output->Open();
  input->Open();
  EXPECT_TRUE(input->IsOpen()) << "not a loopback name";
}

TEST_F(FeedbackTest, ClosingAClosedTwinKeepsTheOpenPortListed) {
  auto output = Output("LB1");
  output->Open();
  {
    // An enumeration makes closed objects of the same devices and frees them.
    TMidiOutputList outputs;
    // Destroying these never-opened twins must not take LB1 off the list of open names; the input
    // refused below shows it is still there.
    EnumerateOutputs(midi, outputs);
  }
  auto input = Input("LB1");
  EXPECT_THROW(input->Open(), EVirtualMIDIFeedback);
}

TEST(DeviceNamingTest, EqualNamesAreNumberedAndHardwareHalvesShareTheirSuffix) {
  TMidiInputList inputs;
  TMidiOutputList outputs;
  // Placeholders are enough here: naming works from the name and the InterfaceName, which stands
  // for the hardware.
  const auto in = [&](const char* name, const char* path) {
    inputs.push_back(std::make_unique<TDummyMidiIn>(name));
    inputs.back()->InterfaceName = path;
  };
  const auto out = [&](const char* name, const char* path) {
    outputs.push_back(std::make_unique<TDummyMidiOut>(name));
    outputs.back()->InterfaceName = path;
  };
  in("Pad", "usb#a");
  in("Keys", "");
  in("PAD", "usb#b");
  in("Pad", "usb#c");
  out("Pad", "usb#c");  // the third input's hardware, listed first
  out("Pad", "usb#a");
  out("Solo", "");
  // The three inputs are equal without case and get 1, 2 and 3 in list order. An output takes the
  // number of the input with the same path, so usb#c gives 3 and usb#a gives 1 whatever the
  // outputs' own order.
  NameDevices(inputs, outputs);

  std::vector<std::string> names;
  for (const auto& port : inputs)
    names.push_back(port->DisplayName());
  EXPECT_EQ(names, (std::vector<std::string>{"Pad", "Keys", "PAD (2)", "Pad (3)"}));
  EXPECT_EQ(outputs[0]->DisplayName(), "Pad (3)");
  EXPECT_EQ(outputs[1]->DisplayName(), "Pad") << "instance 1 of the first input";
  EXPECT_EQ(outputs[1]->InstanceNumber, 1);
  EXPECT_EQ(outputs[2]->DisplayName(), "Solo");
  EXPECT_EQ(outputs[2]->InstanceNumber, 0);
}

TEST(DeviceNamingTest, OneDeviceListedTwiceGetsNumberedNames) {
  TMidiInputList inputs;
  TMidiOutputList outputs;
  for (int i = 0; i < 2; ++i) {
    inputs.push_back(std::make_unique<TDummyMidiIn>("Hub"));
    // An equal name and path means one device listed twice: the number becomes part of the name
    // and the instance stays 0. The third Hub, without a path, counts as another device and goes
    // on at 3.
    inputs.back()->InterfaceName = "\\\\?\\usb#vid_1&pid_2#5";
  }
  inputs.push_back(std::make_unique<TDummyMidiIn>("Hub"));  // no path: a different device
  NameDevices(inputs, outputs);
  EXPECT_EQ(inputs[0]->DisplayName(), "Hub 1");
  EXPECT_EQ(inputs[1]->DisplayName(), "Hub 2");
  EXPECT_EQ(inputs[0]->InstanceNumber, 0);
  EXPECT_EQ(inputs[2]->DisplayName(), "Hub (3)");
}

TEST(DeviceNamingTest, NormalizingDropsBlanksAndTheDuplicatePrefix) {
  // The prefix is a leading number, optional blanks and a hyphen, so the 2 at the end of "Synth 2"
  // stays. A name of digits only is used up entirely and leaves nothing.
  const struct {
    const char* Name;
    const char* Normalized;
  } cases[] = {
      {"2- Korvane 1", "Korvane 1"},
      {"  Synth  ", "Synth"},
      {"10 - Pad", "Pad"},
      {"Synth 2", "Synth 2"},
      {"123", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeDeviceName(c.Name), c.Normalized) << c.Name;
  }
}

}  // namespace
}  // namespace korvane
