// One line of the expression evaluator, as `telvar-engine eval` reads it: the text up to the first line
// end gives a value's repr or an error line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "evaluator/pyeval.h"
#include "fuzz_bounds.h"
#include "solve/engine_start.h"

// The engine's start-up, once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  telvar::engine_start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  line = line.substr(0, line.find('\n'));
  telvar::fuzz::bound_input();
  (void)telvar::pyeval::pyeval_line(line);
  return 0;
}
