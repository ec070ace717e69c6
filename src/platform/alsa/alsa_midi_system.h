#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/alsa/alsa_announce.h"
#include "platform/midi_device_listing.h"
#include "platform/midi_system.h"

class RtMidi;
class RtMidiIn;
class RtMidiOut;

namespace korvane {
class TAlsaAnnounceWatch;
}

namespace korvane {

// MIDI through the ALSA sequencer, with RtMidi. Input handlers run on RtMidi's input thread
// of each open input; sends to one output are serialised by a lock of that output, which only
// senders take. Device names are the sequencer's "client:port" names without their client and
// port numbers, which change when a device is plugged in again.
//
// Devices that come and go, and links of open devices that are undone, are heard from the
// sequencer's announce port at once (the device-change handler then runs on the watch thread);
// the 2 s comparison of listings stays as the fallback where the announce port cannot be read.
class TAlsaMidiSystem final : public TListedMidiSystem {
 public:
  // Throws EMidiSystemError when the sequencer cannot be opened.
  explicit TAlsaMidiSystem(std::string clientName = "Korvane");
  ~TAlsaMidiSystem() override;
  TAlsaMidiSystem(const TAlsaMidiSystem&) = delete;
  TAlsaMidiSystem& operator=(const TAlsaMidiSystem&) = delete;

  // The sequencer client name of the program's ports, which the listings leave out.
  const std::string& ClientName() const { return clientName_; }
  std::string_view BackendName() const override { return "alsa"; }
  std::unique_ptr<TMidiInputConnection> OpenInput(int index, TMidiInputHandlers handlers) override;
  std::unique_ptr<TMidiOutputConnection> OpenOutput(int index) override;

 private:
  TMidiDeviceListing ListDevices() const override;
  // The lost flag of the device that RtMidi lists as `port`; none when its address is unknown.
  TAlsaAnnounceBook::TLostFlag WatchDevice(RtMidi& rtMidi, unsigned port);

  const std::string clientName_;
  std::unique_ptr<RtMidiIn> inputLister_;
  std::unique_ptr<RtMidiOut> outputLister_;
  TAlsaAnnounceBook announcements_;
  // Last, so that it stops before what it calls goes.
  std::unique_ptr<TAlsaAnnounceWatch> watch_;
};

// Why the ALSA sequencer does not open; empty when it does.
std::string AlsaSequencerProblem();

// Connections over RtMidi objects of the caller. The input takes its callback now, before the
// caller opens a port with it, and is stopped; the output's port is open already.
std::unique_ptr<TMidiInputConnection> AdoptAlsaInput(std::unique_ptr<RtMidiIn> rtMidi,
                                                     TMidiInputHandlers handlers);
std::unique_ptr<TMidiOutputConnection> AdoptAlsaOutput(std::unique_ptr<RtMidiOut> rtMidi);

}  // namespace korvane
