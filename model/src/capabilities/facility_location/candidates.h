// The inputs that the location models on a network share: demand at every node, candidate facility
// nodes and the number p of facilities to open, with the limit on the sets that exact enumeration tries.
#pragma once

#include "formula/v.h"

namespace telvar::model {

// The candidate node numbers (Ints, in the given order) once the inputs pass, in this order: every
// demand a finite number >= 0 ("each demand must be zero or positive"); int() of every candidate (a value
// that int() refuses fails with its own error); at least one candidate, each a whole number below
// n = len(demand) ("the candidates must be nodes of the network"); none twice ("each candidate may be
// listed once"); p an int from 1 to the number of candidates ("p must be a whole number from 1 to the
// number of candidates").
V orv_location_candidates(const V& demand, const V& candidates, const V& p);

// C(m, p), exact, is at most 20000: "too many candidate combinations (at most 20000)".
void orv_require_combination_limit(const V& m, const V& p);

}  // namespace telvar::model
