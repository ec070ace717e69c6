#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// Raised by the readers of text forms; the message is the one the user sees.
class EReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace korvane
