// telvar-bench's main: the engine's start-up, then Google Benchmark's own main.
#include <benchmark/benchmark.h>

#include "solve/engine_start.h"

int main(int argc, char** argv) {
  telvar::engine_start();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
