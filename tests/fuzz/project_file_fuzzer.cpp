/*
 * Passes each libFuzzer input to the project round-trip check and aborts on a reported problem,
 * because libFuzzer records a crash as a finding.
 */
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korvane::fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto problem = korvane::fuzz::FuzzProjectFile({reinterpret_cast<const char*>(data), size});
  if (problem) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    std::abort();
  }
  return 0;
}
