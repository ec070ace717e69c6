/*
 * Turns sequencer announcements into lost flags for open connections and tells the caller whether
 * to look at the devices again. Watch hands out a shared flag and keeps only a weak reference to
 * it; Take passes departures and undone links to MarkLost, which sets the flags that match. One
 * mutex guards the watch list between the two threads.
 */
#include "platform/alsa/alsa_announce.h"

#include <algorithm>
#include <charconv>

namespace korvane {

namespace {

// Accepts only text that is a number to its last character, so "24x", empty text and a value too
// large for int give none.
std::optional<int> NumberOf(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<TAlsaAddress> AlsaAddressOf(std::string_view listedName) {
  // Port names may hold spaces themselves, so only the last word counts: "Synth:Port 1 24:0"
  // leaves "24:0", which gives client 24, port 0.
  const size_t space = listedName.rfind(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view tail = listedName.substr(space + 1);
  const size_t colon = tail.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<int> client = NumberOf(tail.substr(0, colon));
  const std::optional<int> port = NumberOf(tail.substr(colon + 1));
  if (!client || !port) return std::nullopt;
  return TAlsaAddress{*client, *port};
}

bool TAlsaAnnounceBook::Take(const TAlsaAnnounce& event) {
  switch (event.Kind) {
    case TAlsaAnnounceKind::ClientExit:
      MarkLost(event.Address, true);
      return true;
    case TAlsaAnnounceKind::PortExit:
      MarkLost(event.Address, false);
      return true;
    case TAlsaAnnounceKind::PortUnsubscribed:
      // The watched device may be either end of the link: the sender for an input, the receiver
      // for an output.
      MarkLost(event.Address, false);
      MarkLost(event.Other, false);
      return true;
    case TAlsaAnnounceKind::ClientStart:
    case TAlsaAnnounceKind::ClientChange:
    case TAlsaAnnounceKind::PortStart:
    case TAlsaAnnounceKind::PortChange:
      return true;
    case TAlsaAnnounceKind::PortSubscribed:
      // Links made, by this program or another: no device came or went.
      return false;
  }
  return false;
}

TAlsaAnnounceBook::TLostFlag TAlsaAnnounceBook::Watch(TAlsaAddress device) {
  auto lost = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(mutex_);
  // Dropping dead watches here keeps the list from growing with each reopened connection.
  std::erase_if(watches_, [](const TWatch& watch) { return watch.Lost.expired(); });
  watches_.push_back({device, lost});
  return lost;
}

void TAlsaAnnounceBook::MarkLost(const TAlsaAddress& address, bool wholeClient) {
  std::lock_guard lock(mutex_);
  for (const TWatch& watch : watches_) {
    if (watch.Device.Client != address.Client) continue;
    if (!wholeClient && watch.Device.Port != address.Port) continue;
    if (const auto lost = watch.Lost.lock()) lost->store(true);
  }
}

}  // namespace korvane
