#include "capabilities/urban/urban_indices.h"

#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"
#include "runtime/convert.h"
#include "runtime/rational.h"

namespace telvar::model {

namespace {

// A finite double ≥ 0 as m · 2^e with m a whole number of at most 53 bits.
std::pair<std::uint64_t, int> whole_and_exponent(double v) {
  int e = 0;
  const double m = std::frexp(v, &e);
  return {static_cast<std::uint64_t>(std::ldexp(m, 53)), e - 53};
}

// The lowest exponent of the nonzero values written as m · 2^e (0 without one).
int lowest_exponent(const std::vector<double>& values) {
  int lowest = 0;
  bool any = false;
  for (const double v : values)
    if (v != 0.0) {
      const int e = whole_and_exponent(v).second;
      lowest = any ? std::min(lowest, e) : e;
      any = true;
    }
  return lowest;
}

// v = w · 2^lowest, into w.
void whole_at(double v, int lowest, mpz_class& w) {
  w = 0;
  if (v == 0.0) return;
  const auto [m, e] = whole_and_exponent(v);
  w = static_cast<unsigned long>(m);
  w <<= static_cast<mp_bitcnt_t>(e - lowest);
}

// Σ_i Σ_j (t_i t_j) |p_i − p_j| over all ordered pairs, twice the sum over i < j, computed exactly and
// rounded once. With the units in increasing p, the pairs of unit j with the units before it add
//   t_j (p_j Σ_{i<j} t_i − Σ_{i<j} t_i p_i),
// so one pass over the sorted units gives the whole sum (n log n, where the pairs are n²). The counts and
// shares are doubles, whole numbers times powers of two, so the sums are whole numbers at one scale.
V ordered_pair_sum(const std::vector<double>& t, const std::vector<double>& p) {
  std::vector<std::size_t> order(t.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return p[a] < p[b]; });
  const int t_exponent = lowest_exponent(t);
  const int p_exponent = lowest_exponent(p);
  mpz_class before_t = 0, before_tp = 0, sum = 0, step, T, P;
  for (const std::size_t j : order) {
    ++t_work_counts.gini_terms;
    whole_at(t[j], t_exponent, T);
    whole_at(p[j], p_exponent, P);
    step = P * before_t - before_tp;
    sum += T * step;
    before_t += T;
    before_tp += T * P;
  }
  // sum · 2^(2 t_exponent + p_exponent), rounded once.
  const long exponent = 2L * t_exponent + p_exponent;
  mpz_class den = 1;
  if (exponent >= 0)
    sum <<= static_cast<mp_bitcnt_t>(exponent);
  else
    den <<= static_cast<mp_bitcnt_t>(-exponent);
  const double half = py_fraction_to_f64(ExactRational(sum.get_mpz_t(), den.get_mpz_t()));
  // Past the largest float is where the partial sums of fsum overflowed.
  if (!std::isfinite(half)) raise(py_fsum_overflow());
  const V S(half);
  const V doubled = V(2) * S;
  if (!isfinite(doubled)) raise(py_fsum_overflow());
  return doubled;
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
