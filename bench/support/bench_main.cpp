#include <benchmark/benchmark.h>

#include "midi/aliases_and_routes.h"

// The benchmarks run with the process-wide objects the program has.
int main(int argc, char** argv) {
  korvane::TAliasesAndRoutes aliasesAndRoutes;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
