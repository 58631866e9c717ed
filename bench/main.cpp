// telvar-bench's main: the programs' memory settings and the engine's start-up, then Google Benchmark's own
// main.
#include <benchmark/benchmark.h>

#include "platform/platform_init.h"
#include "solve/engine_start.h"

int main(int argc, char** argv) {
  telvar::platform::keep_freed_memory();  // as the programs run
  telvar::engine_start();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
