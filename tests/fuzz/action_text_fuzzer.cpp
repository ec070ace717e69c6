#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_targets.h"

// KORVANE_FUZZ_TAG names the action class to fuzz (the input is the text behind the tag);
// without it the input's first byte picks one. KORVANE_FUZZ_LIST_TAGS=1 prints the tags, one
// a line, and ends.
namespace {

std::vector<std::string> tags;
std::string fixedTag;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korvane::fuzz::Setup();
  tags = korvane::fuzz::ActionTags();
  if (std::getenv("KORVANE_FUZZ_LIST_TAGS") != nullptr) {
    for (const std::string& tag : tags)
      std::printf("%s\n", tag.c_str());
    std::exit(0);
  }
  if (const char* tag = std::getenv("KORVANE_FUZZ_TAG")) fixedTag = tag;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string tag = fixedTag;
  if (tag.empty()) {
    if (input.empty() || tags.empty()) return 0;
    tag = tags[static_cast<uint8_t>(input.front()) % tags.size()];
    input.remove_prefix(1);
  }
  if (auto problem = korvane::fuzz::FuzzActionText(tag, input)) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    std::abort();
  }
  return 0;
}
