#include "capabilities/spatial_statistics/spatial_statistics.h"

#include <cstdint>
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
  orv_statistic_values(y, 4);
  const std::int64_t count = as_i64(n);
  const std::vector<V> values = orv_positive_values(y, count);
  const V gi_star = V::str("gi_star");
  orv_require(contains(tuple_of(gi_star, V::str("gi")), statistic),
              "the statistic must be gi_star (location included) or gi");
  V Wm = orv_weights_matrix(W, n, V::str("none"), true, false, false);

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
  const V S = fsum(y);
  const V Q = orv_deviation_square_sum(values);
  const V N = star ? n : n - 1;

  std::vector<PyValue> Gs;
  std::vector<PyValue> Zs;
  Gs.reserve(values.size());
  Zs.reserve(values.size());
  for (std::int64_t i = 0; i < count; ++i) {
    const V& yi = values[static_cast<std::size_t>(i)];
    const V D = star ? S : S - yi;
    const V row = Wm[V(i)];
    const V G = orv_row_product_sum(row, values) / D;
    const V ybar = D / N;
    const V Qi = star ? Q : Q - yi * yi;
    const V s2 = Qi / N - ybar * ybar;
    const V Wi = fsum(row);
    const V E = Wi / N;
    const V var = ((((Wi * (N - Wi)) / (N - 1)) / pow(N, 2)) * s2) / pow(ybar, 2);
    orv_require(V(0) < var, "a location whose neighbourhood covers every observation has no variance (z undefined)");
    Gs.push_back(G.py());
    Zs.push_back(((G - E) / sqrt(var)).py());
  }
  return dict_of({{"Gs", orv_round12(V(py_list_new(std::move(Gs))))},
                  {"Zs", orv_round12(V(py_list_new(std::move(Zs))))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_local_getis_ord_gi_compute>("orv_local_getis_ord_gi");

}  // namespace telvar::model
