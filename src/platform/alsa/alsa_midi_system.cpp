/*
 * Provides MIDI devices over ALSA through RtMidi: it lists them, opens connections to them and
 * notices when they go away. Two long-lived RtMidi objects serve the listing, while each opened
 * connection gets an RtMidi object of its own. Devices are listed by name without their ALSA
 * numbers, so opening one searches for its current port number again. The full name with the
 * numbers gives the address that the announcement book watches, and the resulting flag answers
 * DeviceLost. Input arrives on RtMidi's thread; output is serialized by a mutex.
 */
#include "platform/alsa/alsa_midi_system.h"

#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/alsa/alsa_announce_watch.h"
#include "platform/midi_message_bytes.h"
#include "platform/midi_send_gate.h"

namespace korvane {

namespace {

constexpr size_t kMaxLongMessage = 32768;

// "Client:Port 24:0" becomes "Client:Port".
std::string WithoutNumbers(std::string name) {
  // Cuts only when the last word is digits, a colon and digits, so a plain "Synth A" keeps its
  // last word.
  const size_t space = name.rfind(' ');
  if (space == std::string::npos) return name;
  const std::string_view tail = std::string_view(name).substr(space + 1);
  const size_t colon = tail.find(':');
  const auto digits = [](std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
      return std::isdigit(static_cast<unsigned char>(c));
    });
  };
  if (colon != std::string_view::npos && digits(tail.substr(0, colon)) &&
      digits(tail.substr(colon + 1))) {
    name.resize(space);
  }
  return name;
}

// Skipping entries makes positions in this list differ from RtMidi's port numbers; PortNumberOf
// maps them back.
std::vector<std::string> PortNames(RtMidi& rtMidi, const std::string& ownClient) {
  std::vector<std::string> names;
  const unsigned count = rtMidi.getPortCount();
  for (unsigned i = 0; i < count; ++i) {
    std::string name = WithoutNumbers(rtMidi.getPortName(i));
    // This program's own ports: open inputs are ports that others could send to.
    if (name.rfind(ownClient + ":", 0) == 0) continue;
    names.push_back(std::move(name));
  }
  return names;
}

// RtMidi's number of a device of the listing, found again by name; devices of equal names
// are told apart by their order.
unsigned PortNumberOf(RtMidi& rtMidi, const TMidiDeviceListing& listing, TMidiDirection direction,
                      int index) {
  const std::string name = listing.Name(direction, index);
  if (!name.empty()) {
    const auto& names = listing.Of(direction);
    // Counts the equal names ahead of the device: for A, B, A and index 2 that is 1, so the loop
    // passes the first A and returns the second. The countdown runs only on a name match, because
    // && stops before it otherwise. If too few are left, the search ends in the throw below.
    auto wanted = std::count(names.begin(), names.begin() + index, name);
    const unsigned count = rtMidi.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      if (WithoutNumbers(rtMidi.getPortName(i)) == name && wanted-- == 0) return i;
    }
  }
  throw EMidiSystemError(TMidiSystemErrorCode::NoSuchDevice, "The device is not present.");
}

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

EMidiSystemError Refused(const RtMidiError& error) {
  return EMidiSystemError(TMidiSystemErrorCode::Failed, error.getMessage());
}

// A connection without a flag, such as an adopted one, never counts as lost.
bool IsLost(const TAlsaAnnounceBook::TLostFlag& lost) {
  return lost && lost->load();
}

// RtMidi's thread runs from opening to closing; Start and Stop only switch a flag, so messages
// that arrive while stopped are dropped, not kept for later. Stop does not wait for a Receive that
// is already running.
class TAlsaInput final : public TMidiInputConnection {
 public:
  TAlsaInput(std::unique_ptr<RtMidiIn> rtMidi, TMidiInputHandlers handlers,
             TAlsaAnnounceBook::TLostFlag lost = {})
      : rtMidi_(std::move(rtMidi)), handlers_(std::move(handlers)), lost_(std::move(lost)) {
    // RtMidi leaves out sysex, timing and active sensing by default; these three flags let them
    // through.
    rtMidi_->ignoreTypes(false, false, false);
    // RtMidi keeps the raw pointer to this object, so the port has to be closed before the object
    // goes, which the destructor does.
    rtMidi_->setCallback(&TAlsaInput::Receive, this);
  }
  ~TAlsaInput() override { Close(); }

  void Start() override { started_.store(true, std::memory_order_release); }
  void Stop() override { started_.store(false, std::memory_order_release); }
  bool IsStarted() const override { return started_.load(std::memory_order_acquire); }
  bool DeviceLost() const override { return IsLost(lost_); }
  // Closing joins RtMidi's input thread, so no call of Receive follows.
  void Close() override { rtMidi_->closePort(); }

 private:
  static void Receive(double, std::vector<unsigned char>* message, void* arg) {
    auto& self = *static_cast<TAlsaInput*>(arg);
    if (message && self.IsStarted()) DeliverMessage(self.handlers_, *message);
  }

  std::unique_ptr<RtMidiIn> rtMidi_;
  const TMidiInputHandlers handlers_;
  const TAlsaAnnounceBook::TLostFlag lost_;
  std::atomic<bool> started_{false};
};

// SendShort unpacks its message and takes the same path as SendLong, so one gate, one size check
// and one lock cover both kinds of send. A send that fails shows up as false, not as an exception
// from RtMidi.
class TAlsaOutput final : public TMidiOutputConnection {
 public:
  explicit TAlsaOutput(std::unique_ptr<RtMidiOut> rtMidi, TAlsaAnnounceBook::TLostFlag lost = {})
      : rtMidi_(std::move(rtMidi)), lost_(std::move(lost)) {
    rtMidi_->setErrorCallback(&TAlsaOutput::OnError, this);
  }
  ~TAlsaOutput() override { Close(); }

  bool SendShort(uint32_t message) override {
    const TShortBytes bytes = UnpackShortMessage(message);
    return bytes.Size > 0 && SendLong({bytes.Bytes.data(), bytes.Size});
  }

  bool SendLong(std::span<const uint8_t> data) override {
    // The pass is taken before the lock and held until the send is over; without one the send is
    // refused.
    const TSendGate::TPass pass(gate_);
    if (!pass || data.empty() || data.size() > kMaxLongMessage) return false;
    std::lock_guard lock(sending_);
    return SendEachSysexPiece(data, [this](std::span<const uint8_t> piece) {
      // Cleared for each piece, since OnError can set it during sendMessage and an old failure
      // must not count against the next piece.
      failed_ = false;
      try {
        rtMidi_->sendMessage(piece.data(), piece.size());
      } catch (const RtMidiError&) {
        return false;
      }
      return !failed_;
    });
  }

  size_t MaxLongMessage() const override { return kMaxLongMessage; }
  bool DeviceLost() const override { return IsLost(lost_); }

  void Close() override {
    gate_.Close();
    // Waits for a send that is under way, so the port is not closed in the middle of it.
    std::lock_guard lock(sending_);
    rtMidi_->closePort();
  }

 private:
  // The library reports a failed send only to this (else it just prints a warning); it runs
  // inside sendMessage, under sending_.
  static void OnError(RtMidiError::Type, const std::string&, void* self) {
    static_cast<TAlsaOutput*>(self)->failed_ = true;
  }

  std::unique_ptr<RtMidiOut> rtMidi_;
  const TAlsaAnnounceBook::TLostFlag lost_;
  std::mutex sending_;   // RtMidi's output is not safe for concurrent sends
  bool failed_ = false;  // under sending_
  TSendGate gate_;
};

}  // namespace

TAlsaMidiSystem::TAlsaMidiSystem(std::string clientName) : clientName_(std::move(clientName)) {
  try {
    // Without the listers no device can be found, so a failure here ends the construction, unlike
    // a failure of the watch below.
    inputLister_ = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName_);
    outputLister_ = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, clientName_);
  } catch (const RtMidiError& error) {
    throw Refused(error);
  }
  try {
    watch_ = std::make_unique<TAlsaAnnounceWatch>(clientName_, announcements_,
                                                  [this] { ReportDevicesChanged(); });
  } catch (const EMidiSystemError&) {
    // The listing poll still finds devices that come and go.
  }
  ScanDevices();
}

TAlsaMidiSystem::~TAlsaMidiSystem() {
  // The watch thread calls ReportDevicesChanged on this object and writes to the book, so it must
  // end while both are still whole.
  watch_.reset();
}

// Needs the full name from RtMidi, because the listing has the address cut off. A name without a
// readable address gives no flag.
TAlsaAnnounceBook::TLostFlag TAlsaMidiSystem::WatchDevice(RtMidi& rtMidi, unsigned port) {
  const std::optional<TAlsaAddress> address = AlsaAddressOf(rtMidi.getPortName(port));
  return address ? announcements_.Watch(*address) : nullptr;
}

TMidiDeviceListing TAlsaMidiSystem::ListDevices() const {
  return {PortNames(*inputLister_, clientName_), PortNames(*outputLister_, clientName_)};
}

std::unique_ptr<TMidiInputConnection> TAlsaMidiSystem::OpenInput(int index,
                                                                 TMidiInputHandlers handlers) {
  try {
    auto rtMidi = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName_);
    // Ownership moves into the connection below, but the RtMidi object itself stays where it is,
    // so this reference can still open the port.
    RtMidiIn& opening = *rtMidi;
    const unsigned port = PortNumberOf(opening, Listing(), TMidiDirection::Input, index);
    // The connection is built before the port opens, so its callback is in place when the first
    // message comes; RtMidi would put earlier ones into its own queue. If opening fails, the
    // connection is destroyed on the way out.
    auto input = std::make_unique<TAlsaInput>(std::move(rtMidi), std::move(handlers),
                                              WatchDevice(opening, port));
    opening.openPort(port, "from " + Listing().Name(TMidiDirection::Input, index));
    return input;
  } catch (const RtMidiError& error) {
    throw Refused(error);
  }
}

std::unique_ptr<TMidiOutputConnection> TAlsaMidiSystem::OpenOutput(int index) {
  try {
    auto rtMidi = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, clientName_);
    const unsigned port = PortNumberOf(*rtMidi, Listing(), TMidiDirection::Output, index);
    // Opened before TAlsaOutput installs its error callback: RtMidi then still throws when the
    // port cannot be opened, while afterwards the error would go to OnError and only set a flag.
    rtMidi->openPort(port, "to " + Listing().Name(TMidiDirection::Output, index));
    TAlsaAnnounceBook::TLostFlag lost = WatchDevice(*rtMidi, port);
    return std::make_unique<TAlsaOutput>(std::move(rtMidi), std::move(lost));
  } catch (const RtMidiError& error) {
    throw Refused(error);
  }
}

// Wraps an RtMidi object the caller has set up and takes ownership of it. It must not be null, as
// the constructor uses it at once. No device is watched, so DeviceLost stays false.
std::unique_ptr<TMidiInputConnection> AdoptAlsaInput(std::unique_ptr<RtMidiIn> rtMidi,
                                                     TMidiInputHandlers handlers) {
  return std::make_unique<TAlsaInput>(std::move(rtMidi), std::move(handlers));
}

std::unique_ptr<TMidiOutputConnection> AdoptAlsaOutput(std::unique_ptr<RtMidiOut> rtMidi) {
  return std::make_unique<TAlsaOutput>(std::move(rtMidi));
}

// Tests the sequencer by opening it for both directions and closing it again. An empty result
// means that it opened; otherwise the text is ALSA's reason.
std::string AlsaSequencerProblem() {
  // The library would print its own line for a missing device; the caller words the news.
  snd_lib_error_set_handler(&IgnoreAlsaError);
  snd_seq_t* sequencer = nullptr;
  const int error = snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, 0);
  // Null puts ALSA's default handler back, so later errors are printed again.
  snd_lib_error_set_handler(nullptr);
  if (error != 0) return snd_strerror(error);
  snd_seq_close(sequencer);
  return {};
}

}  // namespace korvane
