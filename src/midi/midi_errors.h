#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// Base of the port errors; the message is the one the user sees.
class EMidiError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An output device refused to open; Code is the back end's error number.
class EMidiOutputError : public EMidiError {
 public:
  EMidiOutputError(int code, const std::string& message) : EMidiError(message), Code(code) {}
  int Code;
};

// An input device refused to open or start. Deliberately not an EMidiError, so that handlers of
// output and bus errors do not catch it.
class EMidiInputError : public std::runtime_error {
 public:
  EMidiInputError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
  int Code;
};

// Opening the port would connect an outside loopback device to itself through this program.
class EVirtualMIDIFeedback : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace korvane
