#include "capabilities/point_patterns/point_patterns.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"
#include "runtime/compare.h"

namespace telvar::model {

namespace {

// The Clark-Evans constants: the mean nearest-neighbour distance of a Poisson process of density ρ is
// 0.5/√ρ, with the standard error 0.26136/√(n ρ) for the mean of n points.
constexpr double k_expected_factor = 0.5;
constexpr double k_standard_error_factor = 0.26136;

// The number of distinct points (x_k, y_k): len(set(zip(x, y))).
V distinct_count(const V& x, const V& y) {
  const std::array<PyValue, 2> lists{x.py(), y.py()};
  const V pairs = V::take(py_zip(lists));
  return len(V::take(py_set_from_iterable(pairs.py())));
}

}  // namespace

// The nearest-neighbour index (Clark-Evans ratio) of n distinct points in a study region of area A,
// without edge correction:
//   d̄_obs = Σ_i min_{j≠i} d_ij / n,   d̄_exp = 0.5/√(n/A),   R = d̄_obs/d̄_exp,
//   z = (d̄_obs − d̄_exp)/SE,   SE = 0.26136/√(n²/A),   p = erfc(|z|/√2).
// Source: P. J. Clark and F. C. Evans, "Distance to nearest neighbor as a measure of spatial
// relationships in populations", Ecology 35(4), 445-453 (1954). Every ordered pair is measured (no
// spatial index); the first of equal minima is kept, which changes no distance.
V orv_nearest_neighbour_index_compute(const V& x, const V& y, const V& area) {
  const V n = orv_point_count_at_least(x, y, 3);
  orv_check_positive_value("the study area", area);
  orv_require(distinct_count(x, y) == n, "the points must be distinct");

  const std::vector<PyValue> xs = orv_items_of(x);
  const std::vector<PyValue> ys = orv_items_of(y);
  const std::size_t count = xs.size();
  std::vector<PyValue> nearest;
  nearest.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const V xi(xs[i]);
    const V yi(ys[i]);
    V best;
    for (std::size_t j = 0; j < count; ++j) {
      if (j == i) continue;
      const V dx = xi - V(xs[j]);
      const V d = hypot(dx, yi - V(ys[j]));
      if (best.py().is_none() || d < best) best = d;
    }
    nearest.push_back(std::move(best).py());
  }

  // The distances of points near ±1e308 are summed after a power-of-two scale, which their mean undoes:
  // their sum could overflow though the mean does not.
  double farthest = 0.0;
  for (const PyValue& d : nearest) farthest = std::max(farthest, to_f64(V(d)));
  const V distances = orv_list_from(std::move(nearest));
  const V down(farthest < 0x1p1000 ? 1.0 : 0x1p-24);
  const V d_obs = (fsum(orv_list_from(orv_scaled_items(distances, down))) / n) / down;
  // √A / √n rather than 1 / √(n / A): n / A and n² / A overflow for a study area of 1e-308, though
  // both answers are near 1e-154.
  const V root_area = sqrt(area);
  const V d_exp = (V(k_expected_factor) * root_area) / sqrt(n);
  const V SE = (V(k_standard_error_factor) * root_area) / n;
  const V z = (d_obs - d_exp) / SE;
  const V R = d_obs / d_exp;
  return orv_round_outputs(
      dict_of({{"d_obs", d_obs}, {"d_exp", d_exp}, {"R", R}, {"z", z}, {"p_value", orv_normal_p_value(z)}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_nearest_neighbour_index_compute>("orv_nearest_neighbour_index");

}  // namespace telvar::model
