#include <cstdint>
#include <utility>
#include <vector>

#include "capabilities/vector/vector.h"
#include "formula/validators.h"
#include "kernels/planar.h"
#include "kernels/point_patterns.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"

namespace telvar::model {

// Ramer-Douglas-Peucker: of a run of vertices from P_i to P_j, the inner vertex farthest from the segment
// P_i P_j is kept when its distance exceeds the tolerance ε, and the run is split there:
//   d_max = max_k dist(P_k, P_i P_j) > ε  ⇒  keep P_k.
// The runs wait on an explicit stack, so a long line needs no recursion depth.
// Sources: U. Ramer, "An iterative procedure for the polygonal approximation of plane curves", Computer
// Graphics and Image Processing 1 (1972); D. H. Douglas and T. K. Peucker, "Algorithms for the reduction of
// the number of points required to represent a digitized line or its caricature", The Canadian
// Cartographer 10 (1973).
V orv_douglas_peucker_simplification_compute(const V& x, const V& y, const V& tolerance) {
  const V n = len(x);
  orv_require(n == len(y), "give one y per x");
  orv_require(V(3) <= n, "a line needs at least 3 vertices to simplify");
  orv_check_positive_value("the tolerance", tolerance);
  const PyValue lists[] = {x.py(), y.py()};
  const V pts = V::take(py_zip(lists));
  orv_require(len(V::take(py_set_from_iterable(pts.py()))) == n, "the vertices must be distinct");

  // A line far from unit size (1e±170) is measured after a power-of-two scale of its coordinates and of
  // the tolerance, which keeps every comparison: the squared length of a segment would otherwise
  // overflow or vanish, and each vertex be measured from the segment's start instead.
  const V scale(orv_shape_scale(x, y));
  const V xs = scale == V(1.0) ? x : orv_list_from(orv_scaled_items(x, scale));
  const V ys = scale == V(1.0) ? y : orv_list_from(orv_scaled_items(y, scale));
  const V limit = scale == V(1.0) ? tolerance : tolerance * scale;

  const std::int64_t count = as_i64(n);
  std::vector<bool> keep(static_cast<std::size_t>(count), false);
  keep.front() = true;
  keep.back() = true;
  std::vector<std::pair<std::int64_t, std::int64_t>> runs{{0, count - 1}};
  while (!runs.empty()) {
    const auto [i, j] = runs.back();
    runs.pop_back();
    const V sx = xs[static_cast<int>(i)], sy = ys[static_cast<int>(i)];
    const V ex = xs[static_cast<int>(j)], ey = ys[static_cast<int>(j)];
    V dmax(-1.0);
    std::int64_t index = -1;
    for (std::int64_t k = i + 1; k < j; ++k) {
      const V d = orv_point_segment_distance(xs[static_cast<int>(k)], ys[static_cast<int>(k)], sx, sy, ex, ey);
      if (d > dmax) {  // strictly: the first of equal distances stays
        dmax = d;
        index = k;
      }
    }
    if (index >= 0 && dmax > limit) {
      keep[static_cast<std::size_t>(index)] = true;
      runs.emplace_back(i, index);
      runs.emplace_back(index, j);
    }
  }
  std::vector<PyValue> kept;
  for (std::int64_t k = 0; k < count; ++k)
    if (keep[static_cast<std::size_t>(k)]) kept.push_back(PyValue::make_float(static_cast<double>(k)));
  const V n_kept(static_cast<long long>(kept.size()));
  return dict_of({{"kept", V(py_list_new(std::move(kept)))}, {"n_kept", n_kept}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_douglas_peucker_simplification_compute>("orv_douglas_peucker_simplification");

}  // namespace telvar::model
