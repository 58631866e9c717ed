/*
 * Registers the mpmath and symbolic kinds behind one shared once-flag.
 */
#include "solve/engine_start.h"

#include <mutex>

#include "mpmath/kind_ops.h"
#include "symbolic/kind_ops.h"

namespace telvar {

void engine_start() {
  static std::once_flag once;
  // If a registration throws, the flag stays unset and the next call runs both again.
  std::call_once(once, [] {
    register_mpmath_kinds();
    register_symbolic_kinds();
  });
}

}  // namespace telvar
