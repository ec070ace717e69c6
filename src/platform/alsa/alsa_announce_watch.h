#pragma once

#include <functional>
#include <string>
#include <thread>

#include "platform/alsa/alsa_announce.h"

struct _snd_seq;

namespace korvane {

// Listens to the sequencer's announce port on a thread of its own, hands what it hears to the
// book, and calls `changed` on that thread after a batch that may have changed the devices
// (so `changed` must only post the news). Its sequencer client carries the program's client
// name and a port that others do not see.
class TAlsaAnnounceWatch {
 public:
  // Throws EMidiSystemError when the sequencer refuses.
  TAlsaAnnounceWatch(const std::string& clientName, TAlsaAnnounceBook& book,
                     std::function<void()> changed);
  // Stops the thread and waits for it.
  ~TAlsaAnnounceWatch();
  TAlsaAnnounceWatch(const TAlsaAnnounceWatch&) = delete;
  TAlsaAnnounceWatch& operator=(const TAlsaAnnounceWatch&) = delete;

 private:
  void Run();

  TAlsaAnnounceBook& book_;
  const std::function<void()> changed_;
  _snd_seq* sequencer_ = nullptr;
  int stop_ = -1;  // an eventfd that ends the thread's wait
  std::thread thread_;
};

}  // namespace korvane
