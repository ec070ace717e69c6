/*
 * Measures a path by numbering notes, noting the frame at which each is sent and first arrives,
 * and pairing the two afterwards. SendCycle and ReceiveCycle run on the process threads of two
 * JACK clients and meet only in a preallocated TProbeState, where the receiver's event count also
 * paces the sustained load. RunProbe connects the path, arms the sender, gives the forwarder its
 * time until the arrivals fall silent, and then turns the arrays into a TRunResult.
 */
#include "probe_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "jack_harness/jack_probe.h"

namespace korvane::bench {

namespace {

using namespace std::chrono_literals;
using test::TJackProbe;

constexpr int64_t kLatencyMessages = 2000;
constexpr int64_t kSustainedMessages = 100'000;
constexpr int64_t kSustainedInFlight = 1000;
constexpr int64_t kStallCycles = 100;
// The overload run ends after this many cycles' worth of frames; kOverloadMessages, 800,000, only
// has to be large enough for the arrays.
constexpr int kOverloadCycles = 200;
// More than any cycle holds: 32 KB buffers take about 2700 three-byte events.
constexpr int64_t kOverloadMessages = kOverloadCycles * 4000;
constexpr int64_t kNumbers = 1 << 14;  // what HH LL can tell apart
constexpr auto kQuiet = 300ms;         // the end of a run: nothing more arrived for so long
constexpr auto kPatience = 30s;

// Shared by the two probes' process threads and the main thread; arrays are made beforehand.
struct TProbeState {
  // Sizes are final here: the process threads index these arrays without locks, and atomics cannot
  // be moved to a larger vector.
  explicit TProbeState(int64_t capacity)
      : SentFrame(capacity), ArrivalFrame(capacity, -1), Arrivals(capacity) {}

  std::atomic<bool> Armed{false};
  std::atomic<bool> SenderDone{false};
  std::atomic<int64_t> Sent{0};
  std::atomic<int64_t> ReceivedEvents{0};
  // Plain integers suffice: the sender fills a slot before its release store of Sent, and the main
  // thread reads the slots after the run.
  std::vector<int64_t> SentFrame;
  std::vector<int64_t> ArrivalFrame;  // first arrival
  std::vector<std::atomic<int32_t>> Arrivals;
  std::atomic<int64_t> OutOfOrder{0};
  std::atomic<int64_t> Garbage{0};
  int64_t FirstFrame = -1;    // sender only
  int64_t StalledCycles = 0;  // sender only
  // How many messages in flight the sustained load has given up waiting for.
  int64_t WrittenOff = 0;     // sender only
  int64_t LastNumber = -1;    // receiver only
};

// Splits the low 14 bits over two data bytes: 300 becomes 90 02 2C. Returns false when the buffer
// has no room, and the caller then keeps the number for a later cycle.
bool Write(void* buffer, jack_nframes_t offset, int64_t number) {
  const jack_midi_data_t bytes[3] = {0x90, static_cast<jack_midi_data_t>((number >> 7) & 0x7F),
                                     static_cast<jack_midi_data_t>(number & 0x7F)};
  if (jack_midi_max_event_size(buffer) < sizeof bytes) return false;
  return jack_midi_event_write(buffer, offset, bytes, sizeof bytes) == 0;
}

// Runs once per process cycle. `total` is a copy, which the overload case lowers to end its run.
void SendCycle(TProbeState& state, TLoad load, int64_t total, int rate, void* buffer,
               jack_nframes_t frames, jack_nframes_t start) {
  if (!state.Armed.load(std::memory_order_acquire) ||
      state.SenderDone.load(std::memory_order_relaxed)) {
    return;
  }
  int64_t sent = state.Sent.load(std::memory_order_relaxed);
  // Records the absolute frame, the same scale ReceiveCycle uses, and moves on only after a
  // successful write, so a full buffer leaves no gap in the numbers.
  const auto send = [&](jack_nframes_t offset) {
    if (!Write(buffer, offset, sent)) return false;
    state.SentFrame[sent] = static_cast<int64_t>(start) + offset;
    ++sent;
    return true;
  };
  switch (load) {
    case TLoad::Latency: {
      if (state.FirstFrame < 0) state.FirstFrame = start;
      // 48 frames at 48 kHz. With a period of 64, the first cycle sends at frames 0 and 48 and the
      // second at frame 96, which is its offset 32.
      const int64_t spacing = rate / 1000;
      while (sent < total) {
        const int64_t at = state.FirstFrame + sent * spacing;
        if (at >= static_cast<int64_t>(start) + frames) break;
        // A message whose time has already passed, because a buffer was full or a cycle was
        // missed, goes out at offset 0.
        if (!send(static_cast<jack_nframes_t>(std::max<int64_t>(at - start, 0)))) break;
      }
      break;
    }
    case TLoad::Sustained: {
      const int64_t inFlight = sent - state.ReceivedEvents.load(std::memory_order_acquire);
      // Messages lost on the way would hold the window shut for ever: after a while without
      // room, what is still in flight counts as gone.
      state.StalledCycles =
          inFlight - state.WrittenOff >= kSustainedInFlight ? state.StalledCycles + 1 : 0;
      if (state.StalledCycles > kStallCycles) state.WrittenOff = inFlight;
      // If 1000 messages are out and none arrives, the 101st stalled cycle writes them off and the
      // room is 1000 again.
      const int64_t room = kSustainedInFlight - (inFlight - state.WrittenOff);
      const int64_t count = std::min(room, total - sent);
      for (int64_t i = 0; i < count; ++i) {
        // Four messages in 64 frames land at 0, 16, 32 and 48; JACK requires offsets that never
        // decrease. A count of zero skips the loop and with it the division.
        if (!send(static_cast<jack_nframes_t>(i * frames / count))) break;
      }
      break;
    }
    case TLoad::Overload: {
      if (state.FirstFrame < 0) state.FirstFrame = start;
      // Counts frames rather than calls: 200 cycles of 64 frames end the load 12800 frames after
      // its first cycle.
      if (static_cast<int64_t>(start) - state.FirstFrame >=
          static_cast<int64_t>(kOverloadCycles) * frames) {
        // Makes the check after the switch set SenderDone.
        total = sent;
        break;
      }
      // Spread over the cycle by filling it in order; the buffer decides how many fit.
      jack_nframes_t offset = 0;
      // Once the last frame is reached, the remaining events share it, since an offset must stay
      // below the cycle's length.
      while (sent < total && send(offset))
        offset = std::min<jack_nframes_t>(offset + 1, frames - 1);
      break;
    }
  }
  // Stored before SenderDone, so whoever sees the sender done also sees the final count.
  state.Sent.store(sent, std::memory_order_release);
  if (sent >= total) state.SenderDone.store(true, std::memory_order_release);
}

void ReceiveCycle(TProbeState& state, void* buffer, jack_nframes_t start) {
  const uint32_t count = jack_midi_get_event_count(buffer);
  const auto capacity = static_cast<int64_t>(state.Arrivals.size());
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    // A note, or a system exclusive message that carries the note's two data bytes first.
    if (jack_midi_event_get(&event, buffer, i) != 0 || event.size < 3 ||
        (event.size > 3 && event.buffer[0] != 0xF0)) {
      continue;
    }
    const int64_t low = (static_cast<int64_t>(event.buffer[1]) << 7) | event.buffer[2];
    // The whole number is the one nearest to the next expected.
    const int64_t expected = state.LastNumber + 1;
    // Rebuilds the number from its 14 bits, within 8192 either way of the expected one. After
    // 16383, a low part of 0 gives offset 0 and so 16384, while a repeated 16383 gives 16383,
    // folded to -1, and so 16383 again.
    int64_t offset = ((low - expected) % kNumbers + kNumbers) % kNumbers;
    if (offset >= kNumbers / 2) offset -= kNumbers;
    const int64_t number = expected + offset;
    // Counted before the range check, so an event that cannot be placed still frees room in the
    // sustained window.
    state.ReceivedEvents.fetch_add(1, std::memory_order_release);
    if (number < 0 || number >= capacity) {
      state.Garbage.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    // A repeat of the latest number is a duplicate, not out of order. The maximum below keeps a
    // late message from pulling the expected number back.
    if (number < state.LastNumber) state.OutOfOrder.fetch_add(1, std::memory_order_relaxed);
    state.LastNumber = std::max(state.LastNumber, number);
    // Only the first arrival sets the frame; further ones just raise the count.
    if (state.Arrivals[number].fetch_add(1, std::memory_order_relaxed) == 0) {
      state.ArrivalFrame[number] = static_cast<int64_t>(start) + event.time;
    }
  }
}

}  // namespace

const char* LoadName(TLoad load) {
  switch (load) {
    case TLoad::Latency:
      return "latency";
    case TLoad::Sustained:
      return "sustained";
    case TLoad::Overload:
      return "overload";
  }
  return "";
}

TRunResult RunProbe(TForwarder& forwarder, TLoad load, int rate) {
  const int64_t total = load == TLoad::Latency     ? kLatencyMessages
                        : load == TLoad::Sustained ? kSustainedMessages
                                                   : kOverloadMessages;
  // Declared before the probes, whose callbacks use it, so it is destroyed after them.
  auto state = std::make_unique<TProbeState>(total);
  TJackProbe receiver("probe-receive", TJackProbe::TDirection::Receives,
                      [&state](void* buffer, jack_nframes_t, jack_nframes_t start) {
                        ReceiveCycle(*state, buffer, start);
                      });
  TJackProbe sender(
      "probe-send", TJackProbe::TDirection::Sends,
      [&state, load, total, rate](void* buffer, jack_nframes_t frames, jack_nframes_t start) {
        SendCycle(*state, load, total, rate, buffer, frames, start);
      });
  forwarder.Connect(sender.PortName(), receiver.PortName());
  // Read after connecting, so xruns caused by the wiring stay out of the result.
  const int xrunsBefore = sender.Xruns();
  state->Armed = true;

  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  int64_t lastSeen = -1;
  auto lastChange = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < deadline) {
    forwarder.Wait(10ms);
    const int64_t seen = state->ReceivedEvents.load();
    if (seen != lastSeen) {
      lastSeen = seen;
      lastChange = std::chrono::steady_clock::now();
    }
    // Silence counts only once the sender is done, since a stalled sustained load may pause and
    // resume. kPatience bounds the wait if neither happens.
    if (state->SenderDone && std::chrono::steady_clock::now() - lastChange > kQuiet) break;
  }
  TRunResult result;
  result.Xruns = sender.Xruns() - xrunsBefore;
  sender.RemovePort();
  receiver.RemovePort();

  result.Sent = state->Sent.load();
  result.OutOfOrder = state->OutOfOrder.load();
  result.Unreadable = state->Garbage.load();
  // Stops at Sent, as later slots were never filled. A number that arrived three times adds one to
  // Received and two to Duplicated, so Received plus Lost equals Sent.
  for (int64_t n = 0; n < result.Sent; ++n) {
    const int32_t arrivals = state->Arrivals[n].load();
    if (arrivals == 0) {
      ++result.Lost;
      continue;
    }
    ++result.Received;
    result.Duplicated += arrivals - 1;
    result.LatencyFrames.push_back(state->ArrivalFrame[n] - state->SentFrame[n]);
  }
  std::sort(result.LatencyFrames.begin(), result.LatencyFrames.end());
  return result;
}

}  // namespace korvane::bench
