/*
 * Holds the thread's work meter and the out-of-line paths of a tick that passed its limit.
 */
#include "runtime/meter.h"

namespace telvar {

constinit thread_local WorkMeter t_work_meter;

PyError py_work_limit_error() { return py_unsupported("work limit"); }

PyResult py_work_tick_failed() {
  py_work_tick_over();
  return py_work_limit_error();
}

bool py_work_tick_over() {
  t_work_meter.limit_hit = true;
  return false;
}

}  // namespace telvar
