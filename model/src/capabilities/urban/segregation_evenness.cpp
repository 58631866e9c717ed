#include "capabilities/urban/urban_indices.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"

namespace telvar::model {

namespace {

// Σ_i Σ_j (t_i t_j) |p_i − p_j| over all ordered pairs, as the exactly rounded sum of the n² terms. The
// (i, j) and (j, i) terms are equal bit for bit and the i = j terms are 0, so it is twice the exactly
// rounded sum over i < j, fed term by term into fsum's partials: the n² terms (10^8 at the pack's limit
// of units) are never held at once.
V ordered_pair_sum(const std::vector<double>& t, const std::vector<double>& p) {
  PyFsum half;
  for (std::size_t i = 0; i < t.size(); ++i)
    for (std::size_t j = i + 1; j < t.size(); ++j)
      if (auto error = half.add_float((t[i] * t[j]) * std::fabs(p[i] - p[j]))) raise(std::move(*error));
  const V S = V(half.total());
  const V sum = V(2) * S;
  // Doubling past the largest float is where the sum of all ordered pairs overflows in fsum.
  if (isfinite(S) && !isfinite(sum)) raise(py_fsum_overflow());
  return sum;
}

}  // namespace

// E(q) = −[q ln q + (1 − q) ln(1 − q)] with 1 − q given as `rest`. The logarithm of the larger share is
// log1p of minus the smaller: ln(1 − 5e-11) from a rounded 1 − 5e-11 keeps only six digits.
double orv_segregation_entropy(double q, double rest) {
  if (q == 0.0 || rest == 0.0) return 0.0;
  if (q <= rest) return -(q * std::log(q) + rest * std::log1p(-q));
  return -(q * std::log1p(-rest) + rest * std::log(rest));
}

// Evenness indices of a group with x_i members among the t_i residents of unit i, p_i = x_i / t_i,
// T = Σ t_i, P = X / T and E the entropy of a two-way split:
//   D = Σ t_i |p_i − P| / (2 T P (1 − P)),
//   G = Σ_i Σ_j t_i t_j |p_i − p_j| / (2 T² P (1 − P)),
//   H = Σ t_i (E(P) − E(p_i)) / (E(P) T).
// Source: D. S. Massey and N. A. Denton, "The Dimensions of Residential Segregation", Social Forces 67(2),
// 281-315 (1988). The indices use the unrounded P and shares; each sum is exactly rounded. 1 − P is the
// rest's share Q and 1 − p_i the unit's y_i / t_i, which do not cancel when the group is nearly everyone;
// the counts and totals come scaled by a power of two, so the products t_i t_j and T² neither overflow
// nor sink into the subnormals.
V orv_segregation_evenness_compute(const V& x, const V& t) {
  const SegregationUnits u = orv_segregation_inputs(x, t);
  const std::size_t n = u.x.size();
  const V P(u.P);
  const V Q(u.Q);
  const V T(u.T);
  // |p_i − P| = |q_i − Q|, taken between the smaller shares.
  const std::vector<double>& share = u.smaller_shares();
  const double overall = u.smaller_overall();

  std::vector<double> terms;
  for (std::size_t i = 0; i < n; ++i) terms.push_back(u.t[i] * std::fabs(share[i] - overall));
  const V dissimilarity = V(orv_fsum_floats(terms)) / (((V(2) * T) * P) * Q);

  const V gini = ordered_pair_sum(u.t, share) / ((((V(2) * T) * T) * P) * Q);

  const double E_P = orv_segregation_entropy(u.P, u.Q);
  terms.clear();
  for (std::size_t i = 0; i < n; ++i) terms.push_back(u.t[i] * (E_P - orv_segregation_entropy(u.p[i], u.q[i])));
  const V theil_h = V(orv_fsum_floats(terms)) / (V(E_P) * T);
  return orv_round_outputs(dict_of({{"dissimilarity", dissimilarity}, {"gini", gini}, {"theil_h", theil_h}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_segregation_evenness_compute>("orv_segregation_evenness");

}  // namespace telvar::model
