// Until the application controller exists this program only proves the build: it sets up the
// action registry and reports who it is.
#include <cstdio>
#include <cstring>

#include "actions/action_registration.h"
#include "app/version.h"

int main(int argc, char** argv) {
  korvane::RegisterAllActions();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("Usage: korvane [--help] [--version]\n");
      return 0;
    }
  }
  std::printf("Velk's Korvane Pro %s (build %s)\n", KORVANE_VERSION, KORVANE_BUILD_NUMBER);
  return 0;
}
