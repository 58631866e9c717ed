// The symbolic layer's entry in the runtime's table of kind operations.
#pragma once

namespace telvar {

// Fills the runtime's operations of the Expr and Poly kinds (arithmetic, equality, truth, text,
// conversions, methods, freeing) and the calculus the mpmath module offers on function values
// made from expressions. Called by the engine's start-up only.
void register_symbolic_kinds();

}  // namespace telvar
