/*
 * Runs a thread that reads the sequencer's announcements, translates them for the book and reports
 * a possible device change once per batch. The constructor opens a sequencer client, links its
 * port to the system's announce port and starts the thread last, when everything Run uses is in
 * place. The thread sleeps in poll on the sequencer and an eventfd; the destructor writes to the
 * eventfd to wake and end it, and only then closes both.
 */
#include "platform/alsa/alsa_announce_watch.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "platform/midi_system.h"

namespace korvane {

namespace {

TAlsaAddress AddressOf(const snd_seq_addr_t& address) {
  return {address.client, address.port};
}

// The event's data is a union, so each helper reads the member that belongs to its event type:
// addr for clients and ports, connect for links. Types outside the list give none and are skipped
// by Run.
std::optional<TAlsaAnnounce> AnnounceOf(const snd_seq_event_t& event) {
  const auto client = [&](TAlsaAnnounceKind kind) {
    return TAlsaAnnounce{kind, {event.data.addr.client, -1}, {}};
  };
  const auto port = [&](TAlsaAnnounceKind kind) {
    return TAlsaAnnounce{kind, AddressOf(event.data.addr), {}};
  };
  const auto link = [&](TAlsaAnnounceKind kind) {
    return TAlsaAnnounce{kind, AddressOf(event.data.connect.sender),
                         AddressOf(event.data.connect.dest)};
  };
  switch (event.type) {
    case SND_SEQ_EVENT_CLIENT_START:
      return client(TAlsaAnnounceKind::ClientStart);
    case SND_SEQ_EVENT_CLIENT_EXIT:
      return client(TAlsaAnnounceKind::ClientExit);
    case SND_SEQ_EVENT_CLIENT_CHANGE:
      return client(TAlsaAnnounceKind::ClientChange);
    case SND_SEQ_EVENT_PORT_START:
      return port(TAlsaAnnounceKind::PortStart);
    case SND_SEQ_EVENT_PORT_EXIT:
      return port(TAlsaAnnounceKind::PortExit);
    case SND_SEQ_EVENT_PORT_CHANGE:
      return port(TAlsaAnnounceKind::PortChange);
    case SND_SEQ_EVENT_PORT_SUBSCRIBED:
      return link(TAlsaAnnounceKind::PortSubscribed);
    case SND_SEQ_EVENT_PORT_UNSUBSCRIBED:
      return link(TAlsaAnnounceKind::PortUnsubscribed);
    default:
      return std::nullopt;
  }
}

EMidiSystemError Refused(int error) {
  return EMidiSystemError(
      TMidiSystemErrorCode::Failed,
      std::string("The ALSA sequencer's announcements cannot be read: ") + snd_strerror(error));
}

}  // namespace

TAlsaAnnounceWatch::TAlsaAnnounceWatch(const std::string& clientName, TAlsaAnnounceBook& book,
                                       std::function<void()> changed)
    : book_(book), changed_(std::move(changed)) {
  // Non-blocking mode lets Run read until the queue is empty; a blocking read would hang there and
  // miss the stop signal.
  if (const int error = snd_seq_open(&sequencer_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK))
    throw Refused(error);
  snd_seq_set_client_name(sequencer_, clientName.c_str());
  // The write capability lets announcements arrive at the port.
  const int port = snd_seq_create_simple_port(sequencer_, "announcements",
                                              SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                              SND_SEQ_PORT_TYPE_APPLICATION);
  // A failed port creation passes its negative code on, so the one check of linked below covers
  // both steps.
  const int linked = port < 0 ? port
                              : snd_seq_connect_from(sequencer_, port, SND_SEQ_CLIENT_SYSTEM,
                                                     SND_SEQ_PORT_SYSTEM_ANNOUNCE);
  stop_ = eventfd(0, EFD_CLOEXEC);
  if (linked < 0 || stop_ < 0) {
    // The destructor does not run when a constructor throws, so what was opened so far is closed
    // here.
    snd_seq_close(sequencer_);
    if (stop_ >= 0) close(stop_);
    throw Refused(linked < 0 ? linked : -errno);
  }
  thread_ = std::thread([this] { Run(); });
}

TAlsaAnnounceWatch::~TAlsaAnnounceWatch() {
  const uint64_t one = 1;
  if (write(stop_, &one, sizeof one) < 0) {
    // An eventfd takes a write until its counter is full, which one write never fills.
  }
  // The join comes before the closing because Run still uses both descriptors until it returns.
  thread_.join();
  close(stop_);
  snd_seq_close(sequencer_);
}

void TAlsaAnnounceWatch::Run() {
  const int count = snd_seq_poll_descriptors_count(sequencer_, POLLIN);
  // The extra last slot is for the eventfd: with one sequencer descriptor, slot 0 is the sequencer
  // and slot 1 the stop signal.
  std::vector<pollfd> waits(static_cast<size_t>(count) + 1);
  snd_seq_poll_descriptors(sequencer_, waits.data(), static_cast<unsigned>(count), POLLIN);
  waits.back() = {stop_, POLLIN, 0};
  for (;;) {
    if (poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR) return;
    // Checked before any reading, so a stop request wins over announcements that are still
    // waiting.
    if (waits.back().revents != 0) return;
    bool changed = false;
    snd_seq_event_t* event = nullptr;
    for (;;) {
      const int left = snd_seq_event_input(sequencer_, &event);
      // An overrun lost announcements: whatever they said, look again.
      if (left == -ENOSPC) changed = true;
      if (left < 0 && left != -ENOSPC) break;
      if (left < 0 || event == nullptr) continue;
      // Take stands first on purpose: with changed on the left, the first hit would short-circuit
      // the later calls and their lost devices would go unmarked.
      if (const std::optional<TAlsaAnnounce> announce = AnnounceOf(*event))
        changed = book_.Take(*announce) || changed;
    }
    if (changed && changed_) changed_();
  }
}

}  // namespace korvane
