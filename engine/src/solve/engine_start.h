// The engine's start-up: the one place that fills the runtime's table of kind operations from the
// layers that own the kinds (mpmath, then symbolic). Every program, test and harness calls it before
// it touches a value; a static initialiser must not, as the linker would pick the order.
#pragma once

namespace telvar {

// Registers the multi-precision and symbolic kinds on first call; later calls, from any thread,
// return at once. Thread-safe.
void engine_start();

}  // namespace telvar
