// The multi-precision layer's entry in the runtime's table of kind operations.
#pragma once

namespace telvar {

// Fills the runtime's operations of the Mpf kind (arithmetic, order, equality, hash, truth, text,
// conversions, freeing). Called by the engine's start-up only.
void register_mpmath_kinds();

}  // namespace telvar
