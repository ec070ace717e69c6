#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace korvane::bench {

// What the probe measures: a path from the sending probe's port to the receiving probe's
// port. A forwarder may map 9c nn vv to Bc nn vv; the probe reads only the data bytes.
class TForwarder {
 public:
  virtual ~TForwarder() = default;
  virtual std::string_view Name() const = 0;
  // Returns once messages sent from `source` reach `destination`. Throws std::exception.
  virtual void Connect(const std::string& source, const std::string& destination) = 0;
};

// The two ports connected to each other: the baseline.
std::unique_ptr<TForwarder> CreateDirectConnection();
// Korvane's JACK back end alone: an input handler that maps and sends in the same cycle.
std::unique_ptr<TForwarder> CreateJackPassThrough();
// The program's whole chain: back end, MIDI manager, engine walk, MIDI manager, back end.
std::unique_ptr<TForwarder> CreateKorvaneChain();

}  // namespace korvane::bench
