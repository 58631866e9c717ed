#include <cstdint>
#include <vector>

#include "capabilities/vector/vector.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The discrete Fréchet distance by Eiter and Mannila's dynamic programme over the coupling table:
//   c(i, j) = max(d(P_i, Q_j), min(c(i−1, j), c(i−1, j−1), c(i, j−1))),
// filled row by row; only the vertices of the two lines count, not the points between them.
// Source: T. Eiter and H. Mannila, "Computing discrete Fréchet distance", Technical Report CD-TR 94/64,
// Technische Universität Wien (1994).
V orv_discrete_frechet_distance_compute(const V& x1, const V& y1, const V& x2, const V& y2) {
  const V n1 = len(x1);
  orv_require(n1 == len(y1) && len(x2) == len(y2), "give one y per x");
  const V n2 = len(x2);
  orv_require(V(2) <= n1 && V(2) <= n2, "each line needs at least 2 vertices");

  const std::int64_t n = as_i64(n1), m = as_i64(n2);
  std::vector<V> c(static_cast<std::size_t>(n * m));
  const auto at = [m](std::int64_t i, std::int64_t j) { return static_cast<std::size_t>(i * m + j); };
  for (std::int64_t i = 0; i < n; ++i) {
    const V xi = x1[static_cast<int>(i)], yi = y1[static_cast<int>(i)];
    for (std::int64_t j = 0; j < m; ++j) {
      const V d = hypot(xi - x2[static_cast<int>(j)], yi - y2[static_cast<int>(j)]);
      if (i == 0 && j == 0)
        c[at(0, 0)] = d;
      else if (i == 0)
        c[at(0, j)] = max(c[at(0, j - 1)], d);
      else if (j == 0)
        c[at(i, 0)] = max(c[at(i - 1, 0)], d);
      else
        c[at(i, j)] = max(min(min(c[at(i - 1, j)], c[at(i - 1, j - 1)]), c[at(i, j - 1)]), d);
    }
  }
  return dict_of({{"distance", c[at(n - 1, m - 1)]}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_discrete_frechet_distance_compute>("orv_discrete_frechet_distance");

}  // namespace telvar::model
