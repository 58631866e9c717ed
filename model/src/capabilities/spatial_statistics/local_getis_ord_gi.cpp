#include "capabilities/spatial_statistics/spatial_statistics.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "capabilities/spatial_statistics/global_autocorrelation.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The local G of positive values y under binary weights, for every location i:
//   G_i = Σ_j w_ij y_j / D,   E[G_i] = W_i / N,
//   V[G_i] = W_i (N − W_i) / (N − 1) / N² · s² / ȳ²,   z_i = (G_i − E[G_i]) / √V[G_i],
// where W_i = Σ_j w_ij, and D, ȳ = D / N and s² (divisor N) are the sum, mean and variance of the
// values that take part. Gi* counts i as its own neighbour (w_ii = 1) over all N = n values; Gi leaves
// i and y_i out (N = n − 1). Source: J. K. Ord and A. Getis, "Local spatial autocorrelation statistics:
// distributional issues and an application", Geographical Analysis 27 (1995) 286–306.
V orv_local_getis_ord_gi_compute(const V& y, const V& W, const V& statistic) {
  const V n = len(y);
  const ScaledVariable scaled = orv_statistic_values(y, 4);
  const std::int64_t count = as_i64(n);
  const std::vector<V> values = orv_positive_values(y, count);
  const V gi_star = V::str("gi_star");
  orv_require(contains(tuple_of(gi_star, V::str("gi")), statistic),
              "the statistic must be gi_star (location included) or gi");
  V Wm = orv_weights_matrix(W, n, V::str("none"), {.binary = true});

  const bool star = statistic == gi_star;
  if (star) {
    std::vector<PyValue> rows;
    rows.reserve(values.size());
    for (std::int64_t i = 0; i < count; ++i) {
      const V row = Wm[V(i)];
      std::vector<PyValue> entries;
      entries.reserve(values.size());
      for (std::int64_t j = 0; j < count; ++j) entries.push_back(i == j ? PyValue::make_float(1.0) : row[V(j)].py());
      rows.push_back(py_list_new(std::move(entries)));
    }
    Wm = V(py_list_new(std::move(rows)));
  }
  // Every ratio below is unchanged by a common scale of the values, so they come scaled (no overflow
  // or underflow in their squares), and the spread is taken about the mean rather than as mean square
  // less squared mean, which cancels to nothing for nearly equal values.
  const std::vector<V> scaled_values = orv_float_items(scaled.values);
  const V N = star ? n : n - 1;
  const V S = fsum(std::span<const V>(scaled_values));
  const std::vector<double>& z = scaled.deviations;

  std::vector<PyValue> Gs;
  std::vector<PyValue> Zs;
  Gs.reserve(values.size());
  Zs.reserve(values.size());
  std::vector<double> squares;
  std::vector<double> weighted;
  std::vector<double> taking_part;
  std::vector<double> own_deviations;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    // Without i, the values that take part: their sum is exactly rounded (the total less y_i would lose
    // them when y_i dominates) and their deviations are from their own exact mean, so that
    // G − E[G] = Σ_j w_ij e_j / D needs no difference of two near values.
    if (!star) {
      taking_part.clear();
      for (std::size_t j = 0; j < z.size(); ++j)
        if (j != at) taking_part.push_back(scaled.values[j]);
      own_deviations = orv_deviations_from_mean(taking_part);
    }
    const V D = star ? S : V(orv_fsum_floats(taking_part));
    const V row = Wm[V(i)];
    const V G = orv_row_product_sum(row, scaled_values) / D;
    const std::vector<double>& e = star ? z : own_deviations;
    squares.clear();
    weighted.clear();
    for (std::size_t j = 0, k = 0; j < z.size(); ++j) {
      if (!star && j == at) continue;
      squares.push_back(e[k] * e[k]);
      weighted.push_back(to_f64(row[V(static_cast<std::int64_t>(j))]) * e[k]);
      ++k;
    }
    const V ybar = D / N;
    const V s2 = V(orv_fsum_floats(squares)) / N;
    const V Wi = fsum(row);
    const V var = ((((Wi * (N - Wi)) / (N - 1)) / pow(N, 2)) * s2) / pow(ybar, 2);
    orv_require(V(0) < Wi * (N - Wi),
                "a location whose neighbourhood covers every observation has no variance (z undefined)");
    // Gi leaves y_i out: when the others are all equal their spread is zero, whatever the neighbourhood.
    orv_require(V(0) < var, V::str("without location " + std::to_string(i + 1) +
                                   " the other values are all equal (variance zero, z undefined)"));
    const V G_less_E = V(orv_fsum_floats(weighted)) / D;
    Gs.push_back(G.py());
    Zs.push_back((G_less_E / sqrt(var)).py());
  }
  return dict_of({{"Gs", orv_round12(V(py_list_new(std::move(Gs))))},
                  {"Zs", orv_round12(V(py_list_new(std::move(Zs))))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_local_getis_ord_gi_compute>("orv_local_getis_ord_gi");

}  // namespace telvar::model
