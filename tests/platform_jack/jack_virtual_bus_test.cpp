#include "platform/jack/jack_virtual_bus.h"

#include <gtest/gtest.h>
#include <jack/metadata.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "jack_harness/jack_test_server.h"
#include "jack_harness/probe_clients.h"
#include "midi/midi_errors.h"
#include "midi/midi_manager.h"
#include "midi/virtual_midi_ports.h"
#include "midi/virtual_port_count.h"
#include "platform/jack/jack_midi_system.h"
#include "platform/midi_backend/midi_backend.h"
#include "platform/midi_backend/virtual_bus_backend.h"
#include "support/alloc_counter.h"
#include "support/recording_virtual_port_messages.h"

namespace korvane {
namespace {

using test::BytesOf;
using test::TBytes;
using test::TReceiver;
using test::TSender;
using test::TTimedMessage;

constexpr std::string_view kProduct = "Velk's Korvane";

// Another program on the JACK server: sees ports as patch bays show them and connects them.
class TOtherProgram {
 public:
  TOtherProgram() {
    jack_status_t status{};
    client_ = jack_client_open("other-program", JackNoStartServer, &status);
    if (!client_) throw std::runtime_error("the other program cannot connect");
  }
  ~TOtherProgram() { jack_client_close(client_); }
  TOtherProgram(const TOtherProgram&) = delete;
  TOtherProgram& operator=(const TOtherProgram&) = delete;

  // The MIDI ports of `client` that others write to (`writable`) or read from, by the names
  // they show: the pretty name where a port has one.
  std::map<std::string, std::string> PortsOf(const std::string& client, bool writable) const {
    std::map<std::string, std::string> ports;
    const char** names =
        jack_get_ports(client_, ("^" + client + ":").c_str(), JACK_DEFAULT_MIDI_TYPE,
                       writable ? JackPortIsInput : JackPortIsOutput);
    for (const char** name = names; name && *name; ++name) {
      std::string shown = *name;
      char* value = nullptr;
      char* type = nullptr;
      jack_port_t* port = jack_port_by_name(client_, *name);
      if (jack_get_property(jack_port_uuid(port), JACK_METADATA_PRETTY_NAME, &value, &type) == 0) {
        shown = value;
        jack_free(value);
        jack_free(type);
      }
      ports[shown] = *name;
    }
    jack_free(names);
    return ports;
  }

  void Connect(const std::string& source, const std::string& destination) {
    ASSERT_EQ(jack_connect(client_, source.c_str(), destination.c_str()), 0)
        << source << " -> " << destination;
  }

 private:
  jack_client_t* client_ = nullptr;
};

// A private server with two probe clients (a keyboard and a synthesizer of other programs),
// another program that looks at the graph, and the program's JACK back end with its virtual
// bus, the port list in a file of its own, and the MIDI manager over both.
class JackVirtualBus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::kJackHiddenFromThreadSanitizer) GTEST_SKIP() << test::kThreadSanitizerSkip;
    std::filesystem::create_directories(folder);
    server = std::make_unique<test::TJackTestServer>();
    sender = std::make_unique<TSender>("probe-send");
    receiver = std::make_unique<TReceiver>("probe-receive");
    other = std::make_unique<TOtherProgram>();
    system = CreateMidiSystem(TMidiBackendChoice::Jack, {}, "korvane-test");
    ASSERT_EQ(system->BackendName(), "jack");
    StartBus();
  }

  void TearDown() override {
    StopBus();
    system.reset();
    other.reset();
    receiver.reset();
    sender.reset();
    server.reset();
    std::filesystem::remove_all(folder);
  }

  void StartBus() {
    bus = CreateVirtualBus(*system, listFile);
    source = std::make_unique<TBusVirtualPortSource>(*bus);
    TMidiManagerSetup setup;
    setup.VirtualPorts = source.get();
    setup.VirtualOwner = kProduct;
    ports = std::make_unique<TMidiManager>(*system, std::move(setup));
  }

  void StopBus() {
    if (ports) ports->CloseAllPorts();
    ports.reset();
    source.reset();
    bus.reset();
  }

  int SetCount(int count) {
    const int result =
        SetVirtualPortCount(*bus, ports.get(), messages, kProduct, kProduct, count, false, true);
    ports->Rescan(true, false);
    return result;
  }

  std::vector<std::string> EntryNames(bool isInput) const {
    std::vector<std::string> names;
    for (int i = 0; i < ports->GetPortCount(isInput); ++i)
      names.push_back(ports->GetEntry(i, isInput)->Name);
    return names;
  }

  TMMMidiDev& Entry(const std::string& name, bool isInput) const {
    return *ports->GetEntry(ports->FindOrAddEntry(name, isInput, false, true), isInput);
  }

  // Plugs the keyboard into the virtual input and the virtual output into the synthesizer, as
  // another program would, by the names the ports show. A connection shows in the graph a
  // moment before it carries data (a busy server applies it cycles later): knocks out of the
  // pair's write side until the synthesizer hears it, ends the knocking with a Tune Request
  // and lets the synthesizer forget all of it once that has come.
  void PlugIntoPair(const std::string& name) {
    other->Connect(sender->PortName(), other->PortsOf("korvane-test", true).at(name));
    other->Connect(other->PortsOf("korvane-test", false).at(name), receiver->PortName());
    TVirtualBusPortInfo writeSide;
    for (int id = 0; id < bus->PortCount(); ++id) {
      TVirtualBusPortInfo info;
      if (bus->PortInfo(id, info) == kVirtualOk && info.WriteName == name) writeSide = info;
    }
    TVirtualBusHandle knocker = 0;
    ASSERT_EQ(bus->Connect(writeSide, knocker), kVirtualOk);
    const auto lastHeard = [&] {
      const auto heard = BytesOf(receiver->received.Items());
      return heard.empty() ? TBytes{} : heard.back();
    };
    const auto deadline = std::chrono::steady_clock::now() + test::kProbePatience;
    const auto waitABit = [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return std::chrono::steady_clock::now() < deadline;
    };
    do {
      ASSERT_EQ(bus->SendShort(knocker, 0xFE), kVirtualOk);
      ASSERT_TRUE(waitABit()) << "\"" << name << "\" is not heard";
    } while (lastHeard().empty());
    ASSERT_EQ(bus->SendShort(knocker, 0xF6), kVirtualOk);
    while (lastHeard() != TBytes{0xF6})
      ASSERT_TRUE(waitABit()) << "\"" << name << "\" is not heard";
    EXPECT_EQ(bus->Disconnect(knocker), kVirtualOk);
    receiver->received.Clear();
  }

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("korvane_jack_bus_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  const std::string listFile = (folder / "virtual_ports").string();
  std::unique_ptr<test::TJackTestServer> server;
  std::unique_ptr<TSender> sender;
  std::unique_ptr<TReceiver> receiver;
  std::unique_ptr<TOtherProgram> other;
  std::unique_ptr<TMidiSystem> system;
  std::unique_ptr<TVirtualBus> bus;
  std::unique_ptr<TBusVirtualPortSource> source;
  std::unique_ptr<TMidiManager> ports;
  test::TRecordingVirtualPortMessages messages;
};

TEST_F(JackVirtualBus, TwoPairsShowTheirNamesToOtherProgramsAndAreListedOnce) {
  ASSERT_EQ(SetCount(2), 1);
  EXPECT_EQ(CountVirtualPorts(*bus, kProduct), 2);
  for (const bool writable : {true, false}) {
    const auto shown = other->PortsOf("korvane-test", writable);
    ASSERT_EQ(shown.size(), 2u) << writable;
    EXPECT_EQ(shown.begin()->first, "Velk's Korvane 1");
    EXPECT_EQ(std::next(shown.begin())->first, "Velk's Korvane 2");
    EXPECT_EQ(shown.begin()->second,
              writable ? "korvane-test:Velk's Korvane 1 in" : "korvane-test:Velk's Korvane 1 out");
  }
  // The system pass lists the other programs' ports only, never the bus ports again.
  EXPECT_EQ(EntryNames(true),
            (std::vector<std::string>{sender->PortName(), "Velk's Korvane 1 Virtual In",
                                      "Velk's Korvane 2 Virtual In"}));
  EXPECT_EQ(EntryNames(false),
            (std::vector<std::string>{receiver->PortName(), "Velk's Korvane 1 Virtual Out",
                                      "Velk's Korvane 2 Virtual Out"}));
  EXPECT_TRUE(messages.Texts.empty());
}

// The virtual input's handlers run in the process callback: what they send out of the virtual
// output leaves in the cycle and at the frame at which the note came in, and allocates nothing.
// Active sensing stays out, the clock passes.
TEST_F(JackVirtualBus, ANoteSentToTheVirtualInputComesBackOutOfTheVirtualOutputInItsFrame) {
  ASSERT_EQ(SetCount(2), 1);
  std::atomic<size_t> allocations{0};
  ports->SetOnMidiIn([&](int32_t, uint32_t message, bool& handled, bool& swallow) {
    const test::TAllocationCounter counter;
    if ((message & 0xF0) == 0x90) message = (message & ~0xF0u) | 0xB0u;
    handled = ports->SendToAllOutputs(message);
    swallow = true;
    allocations += counter.Count();
  });
  ports->OpenPort(Entry("Velk's Korvane 1 Virtual In", true).Index, true, true);
  ports->OpenPort(Entry("Velk's Korvane 1 Virtual Out", false).Index, false, true);
  PlugIntoPair("Velk's Korvane 1");

  sender->Send({{3, {0x90, 0x40, 0x60}}, {17, {0xFE}}, {30, {0xF8}}, {41, {0x91, 0x41, 0x00}}});
  const auto sent = sender->sent.WaitFor(4);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(receiver->received.WaitFor(3),
            (std::vector<TTimedMessage>{{sent[0].Frame, {0xB0, 0x40, 0x60}},
                                        {sent[2].Frame, {0xF8}},
                                        {sent[3].Frame, {0xB1, 0x41, 0x00}}}));
  EXPECT_EQ(allocations, 0u);
}

// Stop and Start keep their meaning when the process callback does the receiving: nothing
// reaches an input before it starts or after it stops, and one started again receives again.
TEST_F(JackVirtualBus, AStoppedVirtualInputReceivesNothingUntilStartedAgain) {
  ASSERT_EQ(SetCount(1), 1);
  TVMidiInput input(*bus);
  TVMidiOutput output(*bus);
  input.SetOwnerFilter(kProduct);
  output.SetOwnerFilter(kProduct);
  input.SetDeviceID(1);
  output.SetDeviceID(0);
  test::TMailbox<uint32_t> received;
  input.SetDirectShortHandler(
      [&](TMidiInputBase&, uint32_t message, bool&) { received.Put(message); });
  input.Open();
  output.Open();
  ASSERT_NO_FATAL_FAILURE(PlugIntoPair("Velk's Korvane 1"));
  // Once the marker sent out of the virtual output arrives, the cycle that carried `note` in
  // is over. A round that fails ends the test, rather than every later round waiting in vain.
  size_t rounds = 0;
  const auto sendAndSettle = [&](const TBytes& note, uint8_t marker) {
    ++rounds;
    sender->Send({{0, note}});
    ASSERT_EQ(sender->sent.WaitFor(rounds).size(), rounds);
    ASSERT_TRUE(output.SendShortMsg(marker));
    const auto arrived = BytesOf(receiver->received.WaitFor(rounds));
    ASSERT_EQ(arrived.size(), rounds);
    ASSERT_EQ(arrived.back(), TBytes{marker});
  };

  ASSERT_NO_FATAL_FAILURE(sendAndSettle({0x90, 0x30, 0x01}, 0xFA));
  input.Start();
  EXPECT_TRUE(input.IsStarted());
  ASSERT_NO_FATAL_FAILURE(sendAndSettle({0x90, 0x31, 0x01}, 0xFB));
  input.Stop();
  EXPECT_FALSE(input.IsStarted());
  ASSERT_NO_FATAL_FAILURE(sendAndSettle({0x90, 0x32, 0x01}, 0xFC));
  // A stopped input forgets its receive thread: it starts again after opening afresh.
  EXPECT_THROW(input.Start(), EMidiError);
  input.Close();
  input.Open();
  input.Start();
  ASSERT_NO_FATAL_FAILURE(sendAndSettle({0x90, 0x33, 0x01}, 0xFA));
  EXPECT_EQ(received.Items(), (std::vector<uint32_t>{0x13190, 0x13390}));
}

// Without a receiver, Receive waits for the messages; a read side takes one connection.
TEST_F(JackVirtualBus, ReceiveTakesWhatArrivesWhereNoReceiverIsGiven) {
  ASSERT_EQ(SetCount(1), 1);
  TVirtualBusPortInfo readSide;
  ASSERT_EQ(bus->PortInfo(1, readSide), kVirtualOk);
  TVirtualBusHandle handle = 0;
  ASSERT_EQ(bus->Connect(readSide, handle), kVirtualOk);
  TVirtualBusHandle second = 0;
  EXPECT_EQ(bus->Connect(readSide, second), kVirtualAlreadyConnected);
  other->Connect(sender->PortName(), other->PortsOf("korvane-test", true).at("Velk's Korvane 1"));

  std::array<uint8_t, kVirtualReceiveCapacity> buffer{};
  TVirtualReceiveRecord record;
  const auto receive = [&] {
    record.Buffer = buffer.data();
    record.Capacity = kVirtualReceiveCapacity;
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (const int result = bus->Receive(handle, record); result != kVirtualNoMoreData)
        return result;
    }
    return int{kVirtualNoMoreData};
  };
  // The server applies a connection in a later cycle, and what is sent before is lost: knock
  // until the port hears.
  bool heard = false;
  for (int knock = 0; knock < 5 && !heard; ++knock) {
    sender->Send({{0, {0xF6}}});
    heard = receive() == kVirtualOk && record.Short == 0xF6u;
  }
  ASSERT_TRUE(heard) << "the connection never carried anything";

  const TBytes sysex = test::Sysex(100);
  sender->Send({{1, {0xC3, 0x05}}, {2, sysex}});
  ASSERT_EQ(receive(), kVirtualOk);
  EXPECT_EQ(record.Kind, 1);
  EXPECT_EQ(record.Short, 0x05C3u);
  ASSERT_EQ(receive(), kVirtualOk);
  EXPECT_EQ(record.Kind, 2);
  EXPECT_EQ(TBytes(buffer.begin(), buffer.begin() + record.Length), sysex);

  EXPECT_EQ(bus->SendShort(handle, 0x90), kVirtualNotForOutput);
  EXPECT_EQ(bus->RemovePort(readSide), kVirtualStillConnected);
  EXPECT_EQ(bus->Disconnect(handle), kVirtualOk);
  EXPECT_EQ(bus->Receive(handle, record), kVirtualInvalidHandle);
  EXPECT_EQ(bus->Disconnect(handle), kVirtualInvalidHandle);
}

TEST_F(JackVirtualBus, RemovingPortsClosesTheManagersEntriesFirst) {
  ASSERT_EQ(SetCount(2), 1);
  for (const bool isInput : {true, false}) {
    TMMMidiDev& entry =
        Entry(isInput ? "Velk's Korvane 2 Virtual In" : "Velk's Korvane 2 Virtual Out", isInput);
    ports->OpenPort(entry.Index, isInput, true);
    ASSERT_TRUE(entry.GetPort().IsOpen());
  }
  ASSERT_EQ(SetCount(1), 1);
  EXPECT_TRUE(messages.Texts.empty());
  EXPECT_FALSE(Entry("Velk's Korvane 2 Virtual In", true).GetPort().IsOpen());
  EXPECT_FALSE(Entry("Velk's Korvane 2 Virtual Out", false).GetPort().IsOpen());
  EXPECT_EQ(bus->PortCount(), 2);
  for (const bool writable : {true, false}) {
    const auto shown = other->PortsOf("korvane-test", writable);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.begin()->first, "Velk's Korvane 1");
  }
}

TEST_F(JackVirtualBus, ThePortListSurvivesARestartOfTheBus) {
  ASSERT_EQ(SetCount(2), 1);
  std::vector<TVirtualBusPortInfo> before(bus->PortCount());
  for (size_t i = 0; i < before.size(); ++i)
    bus->PortInfo(static_cast<int>(i), before[i]);
  StopBus();
  EXPECT_TRUE(other->PortsOf("korvane-test", true).empty());

  StartBus();
  std::vector<TVirtualBusPortInfo> after(bus->PortCount());
  for (size_t i = 0; i < after.size(); ++i)
    bus->PortInfo(static_cast<int>(i), after[i]);
  EXPECT_EQ(after, before);
  EXPECT_EQ(CountVirtualPorts(*bus, kProduct), 2);
  const auto shown = other->PortsOf("korvane-test", false);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown.begin()->second, "korvane-test:Velk's Korvane 1 out");
  EXPECT_EQ(Entry("Velk's Korvane 2 Virtual In", true).Name, "Velk's Korvane 2 Virtual In");
}

}  // namespace
}  // namespace korvane
