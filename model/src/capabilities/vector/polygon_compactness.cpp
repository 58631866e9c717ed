#include <cstdint>
#include <utility>
#include <vector>

#include "capabilities/vector/vector.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/planar.h"
#include "kernels/point_patterns.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"

namespace telvar::model {

// Compactness of a polygon of area A and perimeter P:
//   Polsby-Popper PP = 4 π A / P²,   Schwartzberg S = 1 / √PP = P / (2 √(π A)),
//   convex-hull ratio C = A / A_hull,   Reock R = A / (π r²) with r the radius of the smallest enclosing
//   circle.
// Sources: D. D. Polsby and R. D. Popper, "The third criterion: compactness as a procedural safeguard
// against partisan gerrymandering", Yale Law & Policy Review 9 (1991); J. E. Schwartzberg, "Reapportionment,
// gerrymanders, and the notion of compactness", Minnesota Law Review 50 (1966); E. C. Reock, "A note: measuring
// compactness as a requirement of legislative apportionment", Midwest Journal of Political Science 5 (1961).
V orv_polygon_compactness_compute(const V& x, const V& y) {
  const V n = len(x);
  orv_require(n == len(y), "give one y per x");
  orv_require(V(3) <= n && n <= V(200), "a polygon needs 3 to 200 vertices");
  const PyValue lists[] = {x.py(), y.py()};
  orv_require(len(V::take(py_set_from_iterable(V::take(py_zip(lists)).py()))) == n,
              "the vertices must be distinct (do not repeat the first vertex)");
  // A polygon whose size is far from 1 (1e±160 and beyond) is measured after a power-of-two scale of its
  // coordinates: the squares of its lengths and its area would otherwise leave the double range or sink
  // into the subnormals. The scores are ratios and do not change; area and perimeter are scaled back.
  const V scale(orv_shape_scale(x, y));
  const V scaled_x = orv_list_from(orv_scaled_items(x, scale));
  const V scaled_y = orv_list_from(orv_scaled_items(y, scale));
  // Tested on the scaled coordinates, whose cross products cannot overflow.
  orv_require(orv_polygon_is_simple(scaled_x, scaled_y), "the polygon must be simple (edges must not cross)");
  const PyValue scaled_lists[] = {scaled_x.py(), scaled_y.py()};
  const V pts = V::take(py_zip(scaled_lists));
  const V A = abs(orv_shoelace_area(pts));
  orv_require(V(0) < A, "the polygon has no area");

  const std::int64_t count = as_i64(n);
  std::vector<PyValue> edges;
  edges.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const V p = pts[static_cast<int>(i)];
    const V q = pts[static_cast<int>((i + 1) % count)];
    edges.push_back(hypot(q[0] - p[0], q[1] - p[1]).py());
  }
  const V P = fsum(V(py_list_new(std::move(edges))));
  const V A_hull = abs(orv_shoelace_area(orv_convex_hull(pts)));
  const V r = orv_min_enclosing_circle(pts)[2];

  const V pi = orv_pi();
  const V polsby_popper = ((V(4) * pi) * A) / (P * P);
  const V schwartzberg = V(1) / sqrt(polsby_popper);
  const V convex_hull_ratio = A / A_hull;
  const V reock = A / ((pi * r) * r);
  return orv_round_outputs(dict_of({{"area", (A / scale) / scale},
                                    {"perimeter", P / scale},
                                    {"polsby_popper", polsby_popper},
                                    {"schwartzberg", schwartzberg},
                                    {"convex_hull_ratio", convex_hull_ratio},
                                    {"reock", reock}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_polygon_compactness_compute>("orv_polygon_compactness");

}  // namespace telvar::model
