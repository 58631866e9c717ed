// Solves whose numbers pass the range of doubles (about 1.8e308 at the top, 4.9e-324 at the bottom): the
// inputs that drove them there, as the refusal names them.
#pragma once

#include <string>
#include <vector>

#include "coerced.h"

namespace telvar {

// The inputs holding a number beyond 1e31 or a nonzero one below 1e-31 in magnitude, or an infinity (the
// items of a list, a matrix or the weights of edges included), in the map's order: far outside real
// data, where a tenth power or a product of a few such numbers leaves the range.
std::vector<std::string> engine_extreme_inputs(const CoercedInputs& inputs);

// The inputs to name when a computation passed the range: the extreme ones; without any, those whose
// numbers lie farthest from 1 in decimal magnitude (within one decade of the farthest). Empty only
// when no input holds a nonzero number.
std::vector<std::string> engine_range_drivers(const CoercedInputs& inputs);

}  // namespace telvar
