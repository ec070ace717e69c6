#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {

// The system's MIDI devices as the port objects see them: devices listed per direction, an
// input opened with two callbacks, an output opened for sending. Back ends: JACK, the ALSA
// sequencer and the in-process loopback.
//
// Threads:
// - "main thread": listing, opening, starting, stopping and closing. These are not safe to
//   call from several threads at once, nor from inside an input callback.
// - "MIDI input thread": the thread on which a back end delivers input (JACK's process thread,
//   RtMidi's input thread, the thread that injects into a loopback input). Real time.
// - sends: any thread, concurrently, including the MIDI input thread.

enum class TMidiDirection { Input, Output };

// Failure codes carried by EMidiSystemError.
enum class TMidiSystemErrorCode : int {
  Failed = 1,        // the back end refused; the message says why
  NoSuchDevice = 2,  // the index lies outside the last listing, or the device has gone
  InUse = 4,         // the input device is already open through this system
};

// An open failed. what() is the back end's own text, ready to follow the port's error line.
class EMidiSystemError : public std::runtime_error {
 public:
  EMidiSystemError(TMidiSystemErrorCode code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  TMidiSystemErrorCode Code() const { return code_; }

 private:
  TMidiSystemErrorCode code_;
};

// What an open input calls, on the MIDI input thread, one message at a time and in order:
// a call has returned before the next one for the same input starts. Both must not allocate,
// must not wait for the main thread and must not take a lock the main thread may hold for
// long. Either may be empty.
struct TMidiInputHandlers {
  // Any message but system exclusive data: status in bits 0-7, data bytes in bits 8-15 and
  // 16-23, unused bytes zero.
  std::function<void(uint32_t message)> Short;
  // System exclusive data: a message that starts with 0xF0, or a piece of one as the sender
  // split it (starting with a data byte or 0xF7). The bytes are valid only during the call.
  std::function<void(std::span<const uint8_t> data)> Long;
};

// An opened input device. Messages reach the handlers only while started.
class TMidiInputConnection {
 public:
  virtual ~TMidiInputConnection() = default;  // closes first

  // Main thread.
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool IsStarted() const = 0;
  // Main thread. The device no longer reaches this open connection: its port went away (and
  // may be back under the same name) or the link to it was undone. The owner closes it and
  // opens the device again.
  virtual bool DeviceLost() const { return false; }

  // Main thread; not from inside a handler. Returns once no handler call is running and none
  // will follow, so it waits for a handler call in progress: do not call it while holding a
  // lock that the handlers take. Idempotent.
  virtual void Close() = 0;
};

// An opened output device.
class TMidiOutputConnection {
 public:
  virtual ~TMidiOutputConnection() = default;  // closes first

  // Any thread, concurrently with each other and with Close. Neither allocates nor waits, so
  // both may be called from the MIDI input thread; except on ALSA, whose sends to one port
  // take turns under that port's lock and may wait for another thread's send to the same port
  // (never for the main thread). True when the message was taken; false when the connection
  // is closed, the message is malformed or the back end's buffer is full.
  //
  // SendShort sends as many bytes as the status byte's message has (see MidiMessageLength);
  // a data byte in bits 0-7 sends nothing and gives false.
  virtual bool SendShort(uint32_t message) = 0;
  // Sends `data` whole, several system exclusive messages in it included. Empty data gives
  // false. A message longer than MaxLongMessage() gives false and sends nothing: split it
  // first.
  virtual bool SendLong(std::span<const uint8_t> data) = 0;
  // The longest message SendLong passes whole.
  virtual size_t MaxLongMessage() const = 0;
  // Main thread: as for inputs.
  virtual bool DeviceLost() const { return false; }

  // Main thread. Sends that are running may finish (Close waits for those, which are short
  // and never block); later sends give false. The object itself must stay alive until no
  // thread can call it any more: Close is what makes a racing send safe, not the destructor.
  // Idempotent.
  virtual void Close() = 0;
};

// What a back end tells the user, on the main thread: a `notice` is for every user (the
// server went away, came back, cannot be reached), the other lines for verbose mode.
using TMidiSystemLog = std::function<void(const std::string& line, bool notice)>;

// Connections may outlive the system that opened them; they keep what they use alive.
class TMidiSystem {
 public:
  virtual ~TMidiSystem() = default;

  // "jack", "alsa" or "loopback".
  virtual std::string_view BackendName() const = 0;

  // Main thread. Reads the devices of both directions again. Until the next call, indexes
  // in DeviceCount, DeviceName, OpenInput and OpenOutput refer to this listing, so a rescan
  // calls this first. The constructor makes the first listing.
  virtual void ScanDevices() = 0;
  // Main thread. Devices of the last listing; this program's own ports are not listed.
  virtual int DeviceCount(TMidiDirection direction) const = 0;
  // Main thread. Empty when `index` is outside the last listing.
  virtual std::string DeviceName(TMidiDirection direction, int index) const = 0;

  // Main thread. Opens a device of the last listing, stopped. Throws EMidiSystemError.
  virtual std::unique_ptr<TMidiInputConnection> OpenInput(int index,
                                                          TMidiInputHandlers handlers) = 0;
  virtual std::unique_ptr<TMidiOutputConnection> OpenOutput(int index) = 0;

  // Called when devices may have come or gone, or a link to an open device was undone; the
  // listing is not changed by it (call ScanDevices). It never runs on the MIDI input thread:
  // JACK calls it at once on its notification thread, ALSA on the thread that reads the
  // sequencer's announcements, and both, like the loopback, from PollDevices on the main
  // thread. It must only post the news to the main thread: no waiting, no calls into this
  // system. Set it on the main thread before relying on it.
  virtual void SetDevicesChangedHandler(std::function<void()> handler) = 0;
  // Main thread, every 2 s: compares the system's devices with those seen by the last
  // ScanDevices or PollDevices and calls the handler when they differ. Returns whether they
  // did. A back end whose server went away tries to reach it again here.
  virtual bool PollDevices() = 0;
};

}  // namespace korvane
