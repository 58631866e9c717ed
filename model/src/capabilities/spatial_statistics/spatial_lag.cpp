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

// The spatial lag of y under the weights W:
//   [Wy]_i = Σ_j w_ij y_j,
// with w_ij / Σ_j w_ij in place of w_ij under the transform "row", so that the lag is the weighted mean
// of i's neighbours; under "none" it is their weighted sum. Source: L. Anselin, "Spatial Econometrics:
// Methods and Models", Kluwer (1988), §3.2. The values may all be equal; an island has no lag.
V orv_spatial_lag_compute(const V& y, const V& W, const V& transform) {
  const V n = len(y);
  orv_require(V(2) <= n, "give at least 2 observations");
  orv_check_finite("each value", y);
  orv_require(contains(tuple_of(V::str("row"), V::str("none")), transform), "the transform must be row or none");
  const V Wm = orv_weights_matrix(W, n, transform, {});

  const std::int64_t count = as_i64(n);
  std::vector<PyValue> lags;
  lags.reserve(static_cast<std::size_t>(count));
  for (V& lag : orv_row_product_sums(Wm, count, orv_items_by_index(y, count))) lags.push_back(std::move(lag).py());
  return dict_of({{"lag", orv_round12(V(py_list_new(std::move(lags))))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_spatial_lag_compute>("orv_spatial_lag");

}  // namespace telvar::model
