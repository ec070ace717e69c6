#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace korvane {

// A fixed-size text builder for log lines written on real-time threads: it never allocates
// and cuts what does not fit.
template <size_t N>
class TLineBuffer {
 public:
  TLineBuffer& Append(std::string_view text) {
    size_t room = N - 1 - length_;
    size_t n = text.size() < room ? text.size() : room;
    for (size_t i = 0; i < n; ++i)
      text_[length_ + i] = text[i];
    length_ += n;
    text_[length_] = '\0';
    return *this;
  }

  TLineBuffer& Appendf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(text_ + length_, N - length_, format, args);
    va_end(args);
    if (written > 0) {
      length_ += static_cast<size_t>(written);
      if (length_ > N - 1) length_ = N - 1;
    }
    return *this;
  }

  // Bytes as upper-case hex pairs separated by blanks, ending before an F7 that is not last.
  TLineBuffer& AppendHexDump(const uint8_t* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < count; ++i) {
      if (bytes[i] == 0xF7 && i + 1 < count) break;
      char pair[3] = {' ', kDigits[bytes[i] >> 4], kDigits[bytes[i] & 0xF]};
      Append(i == 0 ? std::string_view(pair + 1, 2) : std::string_view(pair, 3));
    }
    return *this;
  }

  std::string_view View() const { return {text_, length_}; }

 private:
  char text_[N] = {};
  size_t length_ = 0;
};

}  // namespace korvane
