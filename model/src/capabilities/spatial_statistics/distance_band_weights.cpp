#include "capabilities/spatial_statistics/spatial_statistics.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "capabilities/spatial_statistics/global_autocorrelation.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The binary distance-band weights of the planar points (x_i, y_i): w_ij = 1 when i ≠ j and the
// Euclidean distance d_ij <= threshold, else 0; with the neighbour count of every point (its row sum),
// the total weight s0 and the number of islands (points without a neighbour). Coincident points are
// neighbours at distance 0. The matrix is symmetric because hypot ignores the signs of its arguments.
V orv_distance_band_weights_compute(const V& x, const V& y, const V& threshold) {
  const V n = len(x);
  orv_require(len(y) == n, "give one y per x");
  orv_require(V(2) <= n, "give at least 2 points");
  orv_check_positive_value("the threshold", threshold);

  const std::int64_t count = as_i64(n);
  const std::vector<V> xs = orv_items_by_index(x, count);
  const std::vector<V> ys = orv_items_by_index(y, count);
  std::vector<PyValue> rows;
  std::vector<PyValue> neighbours;
  rows.reserve(xs.size());
  neighbours.reserve(xs.size());
  std::int64_t islands = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    std::vector<PyValue> row;
    row.reserve(xs.size());
    for (std::size_t j = 0; j < xs.size(); ++j)
      row.push_back(PyValue::make_float(i != j && hypot(xs[i] - xs[j], ys[i] - ys[j]) <= threshold ? 1.0 : 0.0));
    V row_list(py_list_new(std::move(row)));
    const V count_i = fsum(row_list);
    if (count_i == V(0)) ++islands;
    neighbours.push_back(count_i.py());
    rows.push_back(std::move(row_list).py());
  }
  V neighbour_list(py_list_new(std::move(neighbours)));
  const V s0 = fsum(neighbour_list);
  return dict_of({{"W", V(py_list_new(std::move(rows)))},
                  {"neighbours", neighbour_list},
                  {"s0", s0},
                  {"islands", float_of(V(islands))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_distance_band_weights_compute>("orv_distance_band_weights");

}  // namespace telvar::model
