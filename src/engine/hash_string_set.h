#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korvane {

// Names with ids, looked up ignoring ASCII case. Ids come from one counter shared by every
// set in the process, starting at 1 and never reused; 0 means "no such name". Any thread.
class THashStringSet {
 public:
  // The name's id; a name not yet present gets a new one when `create` is set, else 0.
  // Looking up a present name allocates nothing.
  int32_t Lookup(std::string_view name, bool create);

 private:
  struct TUpperHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct TUpperEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::mutex lock_;
  std::unordered_map<std::string, int32_t, TUpperHash, TUpperEqual> ids_;
};

}  // namespace korvane
