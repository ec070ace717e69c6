#include "app/program_main.h"

// The program of a build without windows.
int main(int argc, char** argv) {
  return korvane::ProgramMain(argc, argv, nullptr);
}
