/*
 * Joins test code to JACK's process callbacks through TJackProbe. The test thread queues messages
 * under a mutex, and a later cycle writes them out. Both directions log absolute frames, the
 * cycle's start plus the offset, in mailboxes the test can wait on.
 */
#include "probe_clients.h"

#include <algorithm>

namespace korvane::test {

std::vector<TBytes> BytesOf(const std::vector<TTimedMessage>& messages) {
  std::vector<TBytes> bytes;
  for (const auto& message : messages)
    bytes.push_back(message.Bytes);
  return bytes;
}

TBytes Sysex(size_t length) {
  TBytes bytes(length);
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<uint8_t>(i % 128);
  // Needs a length of at least 2. The counting bytes stay below 0x80, so Sysex(5) gives F0 01 02
  // 03 F7.
  bytes.front() = 0xF0;
  bytes.back() = 0xF7;
  return bytes;
}

TSender::TSender(const std::string& name, bool activate)
    : probe_(
          name, TJackProbe::TDirection::Sends,
          [this](void* buffer, jack_nframes_t frames, jack_nframes_t start) {
            Process(buffer, frames, start);
          },
          activate) {}

void TSender::Send(std::vector<std::pair<jack_nframes_t, TBytes>> messages) {
  std::lock_guard lock(mutex_);
  for (auto& message : messages)
    queued_.push_back(std::move(message));
}

void TSender::Process(void* buffer, jack_nframes_t frames, jack_nframes_t start) {
  // The process thread must not wait for the test thread. If Send holds the lock, the queue stays
  // for a later cycle.
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock) return;
  for (const auto& [offset, bytes] : queued_) {
    // An offset past the cycle goes to its last frame: 100 becomes 63 of 64.
    const jack_nframes_t at = std::min(offset, frames - 1);
    jack_midi_event_write(buffer, at, bytes.data(), bytes.size());
    sent.Put({start + at, bytes});
  }
  queued_.clear();
}

TReceiver::TReceiver(const std::string& name, bool activate)
    : probe_(
          name, TJackProbe::TDirection::Receives,
          [this](void* buffer, jack_nframes_t, jack_nframes_t start) {
            const uint32_t count = jack_midi_get_event_count(buffer);
            for (uint32_t i = 0; i < count; ++i) {
              jack_midi_event_t event;
              if (jack_midi_event_get(&event, buffer, i) != 0) continue;
              received.Put({start + event.time, TBytes(event.buffer, event.buffer + event.size)});
            }
          },
          activate) {}

}  // namespace korvane::test
