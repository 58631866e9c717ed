#include "capabilities/spatial_statistics/spatial_statistics.h"

#include <cstdint>
#include <vector>

#include "capabilities/spatial_statistics/global_autocorrelation.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// The values of a variable standardised by its mean and its sample standard deviation (divisor n − 1);
// the deviations are taken from the exact mean and scaled, which the standardisation undoes.
std::vector<V> standardised(const ScaledVariable& scaled, const V& n) {
  std::vector<V> z = orv_float_items(scaled.deviations);
  std::vector<PyValue> squares;
  squares.reserve(z.size());
  for (const V& v : z) squares.push_back(pow(v, 2).py());
  const V s = sqrt(fsum(V(py_list_new(std::move(squares)))) / (n - 1));
  for (V& v : z) v = v / s;
  return z;
}

}  // namespace

// The bivariate Moran's I of x against the spatial lag of y under row-standardised weights w*, with zx
// and zy the variables standardised by their sample standard deviations:
//   I_xy = Σ_i Σ_j zx_i w*_ij zy_j / (n − 1).
// Source: L. Anselin, I. Syabri and O. Smirnov, "Visualizing multivariate spatial correlation with
// dynamically linked windows", CSISS workshop on new tools for spatial data analysis (2002).
V orv_bivariate_morans_i_compute(const V& x, const V& y, const V& W) {
  const V n = len(y);
  orv_require(len(x) == n, "give one x per y");
  const ScaledVariable scaled_y = orv_statistic_values(y, 4);
  const ScaledVariable scaled_x = orv_statistic_values(x, 4);
  const V Wm = orv_weights_matrix(W, n, V::str("row"), {});

  const std::vector<V> zx = standardised(scaled_x, n);
  const std::vector<V> zy = standardised(scaled_y, n);
  const V S =
      orv_pair_sum(Wm, as_i64(n), [&](const V& w, std::size_t i, std::size_t j) { return (zx[i] * w) * zy[j]; });
  return orv_round_outputs(dict_of({{"I_xy", S / (n - 1)}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_bivariate_morans_i_compute>("orv_bivariate_morans_i");

}  // namespace telvar::model
