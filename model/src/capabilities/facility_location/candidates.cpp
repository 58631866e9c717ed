/*
 * Checks the inputs shared by the location models that enumerate facility sets, and caps the
 * number of sets before a caller builds them.
 */
#include "capabilities/facility_location/candidates.h"

#include <cstdint>

#include "formula/validators.h"
#include "kernels/network.h"
#include "runtime/modules/pymath.h"

namespace telvar::model {

namespace {

// Exact enumeration tries every p-element set; beyond this many the solve would take too long.
constexpr std::int64_t k_max_combinations = 20000;

}  // namespace

V orv_location_candidates(const V& demand, const V& candidates, const V& p) {
  const V n = len(demand);
  orv_check_nonnegative("each demand", demand);

  const V K = orv_distinct_nodes(candidates, n, "the candidates must be nodes of the network",
                                 "each candidate may be listed once");
  // The type test comes first, so a p that is not an int never reaches the range comparisons.
  orv_require(py_is_int_like(p.py()) && V(1) <= p && p <= len(K),
              "p must be a whole number from 1 to the number of candidates");
  return K;
}

// Callers run this after orv_location_candidates, so p already lies between 1 and m. The count is
// exact: C(20, 5) = 15504 passes, C(20, 6) = 38760 is refused.
void orv_require_combination_limit(const V& m, const V& p) {
  const V combinations = V::take(pymath_comb(m.py(), p.py()));
  orv_require(combinations <= V(k_max_combinations), "too many candidate combinations (at most 20000)");
}

}  // namespace telvar::model
