// The per-thread work meter: + - * / < and <= count one unit each at their very start, and a user
// outside the runtime (the figure planner's budgeted solve) may set a limit past which they fail
// with Unsupported "work limit". A tick is a few instructions on thread-local data.
#pragma once

#include <cstdint>

#include "runtime/value.h"

namespace telvar {

struct WorkMeter {
  std::uint64_t count = 0;           // only grows; users work with differences
  std::uint64_t limit = UINT64_MAX;  // the highest count at which a tick still succeeds
  bool limit_hit = false;            // set by a failed tick, cleared by py_work_take_limit_hit
};

extern constinit thread_local WorkMeter t_work_meter;

PyError py_work_limit_error();
// A tick for the inline operators, without a call on either path: counts one unit, false when the
// count passed the limit; the caller then returns py_work_tick_failed().
inline bool py_work_tick_inline() {
  WorkMeter& m = t_work_meter;
  return ++m.count <= m.limit;
}
// Sets the limit flag (as a failed py_work_tick does) and gives the work-limit error; out of line, so
// an operator that returns it needs no stack frame on its fast path.
[[gnu::cold, gnu::noinline]] PyResult py_work_tick_failed();
// The slow half of a tick that went past the limit: sets the flag.
bool py_work_tick_over();

// Counts one unit; false (and the limit flag set) when the count passed the limit. Callers return
// py_work_limit_error() at once:  if (!py_work_tick()) return py_work_limit_error();
inline bool py_work_tick() {
  WorkMeter& m = t_work_meter;
  if (++m.count <= m.limit) [[likely]]
    return true;
  return py_work_tick_over();
}

inline std::uint64_t py_work_count() { return t_work_meter.count; }
// UINT64_MAX removes the limit.
inline void py_work_set_limit(std::uint64_t limit) { t_work_meter.limit = limit; }
// The limit-reached flag, which is cleared.
inline bool py_work_take_limit_hit() {
  const bool hit = t_work_meter.limit_hit;
  t_work_meter.limit_hit = false;
  return hit;
}

}  // namespace telvar
