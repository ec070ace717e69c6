#pragma once

#include <memory>

#include "forwarder.h"

namespace korvane::bench {

// A virtual port pair of the JACK virtual bus: the sending probe plays into the pair's input
// port as another program would, the virtual input's handler maps the note and sends it out
// of the virtual output, whose port feeds the receiving probe.
std::unique_ptr<TForwarder> CreateVirtualPair();

}  // namespace korvane::bench
