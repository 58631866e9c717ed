#include "capabilities/spatial_statistics/spatial_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "capabilities/spatial_statistics/global_autocorrelation.h"
#include "formula/exact_decimal.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The binary k-nearest-neighbour weights of the planar points (x_i, y_i): w_ij = 1 when j is among
// the k points nearest to i by Euclidean distance, else 0. A tie between the k-th and the (k+1)-th
// nearest point leaves the neighbour set open, so it is refused rather than broken by index; the
// test is exact, the near ties of the rounded distances being settled on exact squared distances.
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
    const std::vector<PyValue> ranked = orv_items_of(sorted(V(py_list_new(std::move(near)))));
    const auto distance = [&](std::size_t r) { return to_f64(V(ranked[r])[0]); };
    // The distances come from rounded differences (and overflow past ±1e308), so two of them within a
    // few units in the last place of the k-th may be ordered or tied wrongly: those are ranked again
    // on their exact squares. Any other is surely nearer or farther.
    const double kth = distance(static_cast<std::size_t>(kk - 1));
    const auto close = [&](double d) {
      if (std::isinf(d) || std::isinf(kth)) return std::min(d, kth) >= 0x1p1023;
      return std::fabs(d - kth) <= 0x1p-50 * std::max(d, kth) + 0x1p-1070;
    };
    std::size_t first = static_cast<std::size_t>(kk - 1);
    while (first > 0 && close(distance(first - 1))) --first;
    std::size_t last = static_cast<std::size_t>(kk);
    while (last < ranked.size() && close(distance(last))) ++last;
    std::vector<std::pair<V, V>> group;  // (exact squared distance, index)
    for (std::size_t r = first; r < last; ++r) {
      const V j = V(ranked[r])[1];
      const auto b = static_cast<std::size_t>(as_i64(j));
      const V ex = fraction(xs[a]) - fraction(xs[b]);
      const V ey = fraction(ys[a]) - fraction(ys[b]);
      group.emplace_back(ex * ex + ey * ey, j);
    }
    std::stable_sort(group.begin(), group.end(), [](const auto& p, const auto& q) { return bool(p.first < q.first); });
    const std::size_t taken = static_cast<std::size_t>(kk) - first;  // of the group, the nearest `taken`
    if (test_tie && taken < group.size())
      orv_require(group[taken - 1].first < group[taken].first,
                  "the k-th nearest neighbour is tied: the weights are not unique");
    const V row = Wm[V(i)];
    for (std::size_t r = 0; r < first; ++r) setitem(row, V(ranked[r])[1], one);
    for (std::size_t g = 0; g < taken; ++g) setitem(row, group[g].second, one);
  }

  bool symmetric = true;
  for (std::int64_t i = 0; i < count; ++i)
    for (std::int64_t j = 0; j < count; ++j) symmetric = (Wm[V(i)][V(j)] == Wm[V(j)][V(i)]) && symmetric;
  return dict_of({{"W", Wm}, {"s0", float_of(n * k)}, {"symmetric", V::boolean(symmetric)}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_knn_weights_compute>("orv_knn_weights");

}  // namespace telvar::model
