#include "capabilities/urban/urban_indices.h"

#include <cstddef>
#include <span>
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
V ordered_pair_sum(const std::vector<PyValue>& t, const std::vector<PyValue>& p) {
  PyFsum half;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const V t_i(t[i]);
    const V p_i(p[i]);
    for (std::size_t j = i + 1; j < t.size(); ++j) {
      const V weight = t_i * V(t[j]);
      const V term = weight * abs(p_i - V(p[j]));
      if (auto error = half.add(term.py())) raise(std::move(*error));
    }
  }
  const V S = V(half.total());
  const V sum = V(2) * S;
  // Doubling past the largest float is where the sum of all ordered pairs overflows in fsum.
  if (isfinite(S) && !isfinite(sum)) raise(py_fsum_overflow());
  return sum;
}

}  // namespace

// E(q) = −[q ln q + (1 − q) ln(1 − q)], with E(0) = E(1) = 0 (no logarithm is taken there).
V orv_segregation_entropy_closure() {
  return make_function([](std::span<const PyValue> args) -> V {
    const V q = arg(args, 0);
    if (q == V(0.0) || q == V(1.0)) return 0.0;
    const V a = q * log(q);
    const V rest = V(1) - q;
    const V b = rest * log(rest);
    return -(a + b);
  });
}

// Evenness indices of a group with x_i members among the t_i residents of unit i, p_i = x_i / t_i,
// T = Σ t_i, P = X / T and E the entropy of a two-way split:
//   D = Σ t_i |p_i − P| / (2 T P (1 − P)),
//   G = Σ_i Σ_j t_i t_j |p_i − p_j| / (2 T² P (1 − P)),
//   H = Σ t_i (E(P) − E(p_i)) / (E(P) T).
// Source: D. S. Massey and N. A. Denton, "The Dimensions of Residential Segregation", Social Forces 67(2),
// 281-315 (1988). The indices use the unrounded P and shares; each sum is exactly rounded.
V orv_segregation_evenness_compute(const V& x, const V& t) {
  const auto [X, T, P] = unpack<3>(orv_segregation_inputs(x, t));
  std::vector<PyValue> ts;
  std::vector<PyValue> p;
  {
    const auto xs = x.py().items_read();
    const auto t_items = t.py().items_read();
    ts.assign(t_items.begin(), t_items.end());
    p.reserve(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) p.push_back((V(xs[i]) / V(ts[i])).py());
  }

  std::vector<PyValue> terms;
  terms.reserve(ts.size());
  for (std::size_t i = 0; i < ts.size(); ++i) terms.push_back((V(ts[i]) * abs(V(p[i]) - P)).py());
  const V dissimilarity_sum = fsum(V(py_list_new(std::move(terms))));
  const V dissimilarity = dissimilarity_sum / (((V(2) * T) * P) * (V(1) - P));

  // The totals scaled by a power of two for the products t_i t_j and T², which overflow or sink into the
  // subnormals for counts far from 1; the index is their ratio, unchanged and bit for bit the same on
  // ordinary counts.
  const V scale(orv_unit_scale({&t}));
  const std::vector<PyValue> scaled_ts = orv_scaled_items(t, scale);
  const V scaled_T = T * scale;
  const V gini_sum = ordered_pair_sum(scaled_ts, p);
  const V gini = gini_sum / ((((V(2) * scaled_T) * scaled_T) * P) * (V(1) - P));

  const V E = orv_segregation_entropy_closure();
  const V E_P = E(P);
  terms = {};
  terms.reserve(ts.size());
  for (std::size_t i = 0; i < ts.size(); ++i) {
    const V E_i = E(V(p[i]));
    terms.push_back((V(ts[i]) * (E_P - E_i)).py());
  }
  const V theil_sum = fsum(V(py_list_new(std::move(terms))));
  const V theil_h = theil_sum / (E_P * T);
  return orv_round_outputs(dict_of({{"dissimilarity", dissimilarity}, {"gini", gini}, {"theil_h", theil_h}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_segregation_evenness_compute>("orv_segregation_evenness");

}  // namespace telvar::model
