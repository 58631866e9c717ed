// The bounds each fuzzed input runs under: the runtime's byte bound and the work meter, small enough
// that any input ends in well under a second even under the sanitizers (libFuzzer's -timeout is for
// real hangs). A correct line that is merely big or slow then ends in MemoryError or the work limit.
#pragma once

#include <cstdint>

#include "runtime/memory.h"
#include "runtime/meter.h"

namespace telvar::fuzz {

inline constexpr std::uint64_t k_input_bytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t k_input_work = 2'000'000;

// Before each input: this thread's bounds afresh.
inline void bound_input() {
  py_mem_set_limit(k_input_bytes);
  py_work_set_limit(py_work_count() + k_input_work);
  (void)py_work_take_limit_hit();
}

}  // namespace telvar::fuzz
