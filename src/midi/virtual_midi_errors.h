#pragma once

#include <string>

#include "midi/midi_errors.h"

namespace korvane {

// The virtual MIDI bus's text for one of its result codes.
std::string VirtualErrorText(int code);

// A virtual MIDI bus call failed. The message is the prefix line, if any, then the error text.
class EVMIDIError : public EMidiError {
 public:
  explicit EVMIDIError(int code, const std::string& prefix = {})
      : EMidiError(prefix.empty() ? VirtualErrorText(code)
                                  : prefix + "\r\n" + VirtualErrorText(code)),
        Code(code) {}
  int Code;
};

}  // namespace korvane
