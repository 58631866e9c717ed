#include "capabilities/spatial_statistics/spatial_statistics.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "capabilities/spatial_statistics/global_autocorrelation.h"
#include "formula/rounding.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The local Moran statistic of every location under row-standardised weights w*, z = y − ȳ:
//   I_i = (n − 1) z_i Σ_j w*_ij z_j / Σ_k z_k²,
// and its Moran scatterplot quadrant from the signs of z_i and of the lag Σ_j w*_ij z_j: 1 high-high,
// 2 low-high, 3 low-low, 4 high-low, 0 when either is exactly zero. Source: L. Anselin, "Local
// indicators of spatial association — LISA", Geographical Analysis 27 (1995) 93–115.
V orv_local_morans_i_compute(const V& y, const V& W) {
  const V n = len(y);
  const ScaledVariable scaled = orv_statistic_values(y, 4);
  const V Wm = orv_weights_matrix(W, n, V::str("row"), {});

  // I_i is a ratio of squares of the deviations: they are taken from the exact mean and scaled.
  const std::int64_t count = as_i64(n);
  const std::vector<V> z = orv_float_items(scaled.deviations);
  const V S2 = orv_deviation_square_sum(z);
  const std::vector<V> lag = orv_row_product_sums(Wm, count, z);

  std::vector<PyValue> Is;
  std::vector<PyValue> quadrant;
  Is.reserve(z.size());
  quadrant.reserve(z.size());
  const V zero(0);
  for (std::size_t i = 0; i < z.size(); ++i) {
    Is.push_back(((((n - 1) * z[i]) * lag[i]) / S2).py());
    double q = 0.0;
    if (zero < z[i] && zero < lag[i])
      q = 1.0;
    else if (z[i] < zero && zero < lag[i])
      q = 2.0;
    else if (z[i] < zero && lag[i] < zero)
      q = 3.0;
    else if (zero < z[i] && lag[i] < zero)
      q = 4.0;
    quadrant.push_back(PyValue::make_float(q));
  }
  return dict_of({{"Is", orv_round12(V(py_list_new(std::move(Is))))},
                  {"quadrant", V(py_list_new(std::move(quadrant)))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_local_morans_i_compute>("orv_local_morans_i");

}  // namespace telvar::model
