#include "capabilities/spatial_statistics/spatial_statistics.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "capabilities/spatial_statistics/global_autocorrelation.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The binary k-nearest-neighbour weights of the planar points (x_i, y_i): w_ij = 1 when j is among
// the k points nearest to i by Euclidean distance, else 0. A tie between the k-th and the (k+1)-th
// nearest point leaves the neighbour set open, so it is refused rather than broken by index; the
// test is exact, as distances come from the runtime's correctly rounded hypot.
V orv_knn_weights_compute(const V& x, const V& y, const V& k) {
  const V n = len(x);
  orv_require(len(y) == n, "give one y per x");
  orv_require(py_is_int_like(k.py()) && V(1) <= k && k < n, "k must be a whole number from 1 to n - 1");
  const std::int64_t count = as_i64(n);
  const std::vector<V> xs = orv_items_by_index(x, count);
  const std::vector<V> ys = orv_items_by_index(y, count);
  std::vector<PyValue> points;
  points.reserve(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) points.push_back(tuple_of(xs[i], ys[i]).py());
  const V distinct = V::take(py_set_from_iterable(py_list_new(std::move(points))));
  orv_require(len(distinct) == n, "the points must be distinct");

  const std::int64_t kk = as_i64(k);
  const bool test_tie = k < n - 1;
  std::vector<PyValue> rows;
  rows.reserve(xs.size());
  for (std::int64_t i = 0; i < count; ++i)
    rows.push_back(py_list_new(std::vector<PyValue>(xs.size(), PyValue::make_float(0.0))));
  const V Wm(py_list_new(std::move(rows)));
  const V one(1.0);
  for (std::int64_t i = 0; i < count; ++i) {
    const auto a = static_cast<std::size_t>(i);
    std::vector<PyValue> near;
    near.reserve(xs.size());
    for (std::int64_t j = 0; j < count; ++j) {
      if (j == i) continue;
      const auto b = static_cast<std::size_t>(j);
      near.push_back(tuple_of(hypot(xs[a] - xs[b], ys[a] - ys[b]), V(j)).py());
    }
    const V ranked = sorted(V(py_list_new(std::move(near))));
    if (test_tie)
      orv_require(ranked[V(kk - 1)][0] < ranked[V(kk)][0],
                  "the k-th nearest neighbour is tied: the weights are not unique");
    const V row = Wm[V(i)];
    for (std::int64_t r = 0; r < kk; ++r) setitem(row, ranked[V(r)][1], one);
  }

  bool symmetric = true;
  for (std::int64_t i = 0; i < count; ++i)
    for (std::int64_t j = 0; j < count; ++j) symmetric = (Wm[V(i)][V(j)] == Wm[V(j)][V(i)]) && symmetric;
  return dict_of({{"W", Wm}, {"s0", float_of(n * k)}, {"symmetric", V::boolean(symmetric)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_knn_weights_compute>("orv_knn_weights");

}  // namespace telvar::model
