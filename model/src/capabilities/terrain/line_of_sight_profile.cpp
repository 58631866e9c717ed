#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "capabilities/terrain/terrain_flow.h"
#include "formula/constants.h"
#include "formula/validators.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"
#include "runtime/builtins.h"

namespace telvar::model {

namespace {

PyValue refraction_coefficient_init() { return py_float(k_los_refraction_coefficient); }
PyValue earth_radius_init() { return py_float(k_los_earth_radius_m); }

V orv_los_refraction_coefficient() { return V(orv_module_constant<refraction_coefficient_init>()); }
V orv_los_earth_radius() { return V(orv_module_constant<earth_radius_init>()); }

}  // namespace

// Visibility along a terrain profile: the target over point i is visible when every intermediate ground
// point lies strictly below the straight sight line from the eye,
//   z_j < z_eye + (z_i + h_t − z_eye) d_j / d_i   for all 0 < j < i,
// with the ground optionally lowered by the curvature-and-refraction drop Δz = d² (1 − k) / (2R).
// The drop is the surveyor's combined curvature-and-refraction correction: C. D. Ghilani and P. R. Wolf,
// "Elementary Surveying", 13th ed., Pearson (2012), §4.5. Distances beyond real profiles may make
// heights infinite or NaN; a NaN height never hides the target.
V orv_line_of_sight_profile_compute(const V& d, const V& z, const V& observer_height, const V& target_height,
                                    const V& curvature) {
  const V n = len(d);
  orv_require(n == len(z) && V(2) <= n, "give one elevation per distance (at least 2 points)");
  const int count = static_cast<int>(as_i64(n));
  bool increasing = d[0] == V(0);
  for (int i = 1; increasing && i < count; ++i) increasing = d[i - 1] < d[i];
  orv_require(increasing, "distances must start at 0 (the observer) and increase");
  orv_check_finite("each elevation", z);
  orv_check_positive("the observer and target heights", tuple_of(observer_height, target_height));
  const bool refracted = curvature == V::str("earth_refraction");
  orv_require(curvature == V::str("none") || refracted, "curvature must be none or earth_refraction");

  std::vector<V> distance;
  std::vector<V> ground;
  distance.reserve(static_cast<std::size_t>(count));
  ground.reserve(static_cast<std::size_t>(count));
  const V k = orv_los_refraction_coefficient();
  const V R = orv_los_earth_radius();
  for (int p = 0; p < count; ++p) {
    const V dp = d[p];
    const V drop = refracted ? ((dp * dp) * (1 - k)) / (2 * R) : V(0.0);
    ground.push_back(z[p] - drop);
    distance.push_back(dp);
  }

  // The verdicts do not change when the heights, or the distances, are all multiplied by one power of
  // two: scaled so that the largest of each lies in [0.5, 1), the product (target − eye) d_j neither
  // overflows nor sinks into the subnormals (heights and distances of 1e-300 hid every target).
  const V eye = ground[0] + observer_height;
  std::vector<V> targets;
  targets.reserve(static_cast<std::size_t>(count));
  double highest = std::fabs(to_f64(eye));
  for (std::size_t p = 0; p < static_cast<std::size_t>(count); ++p) {
    targets.push_back(ground[p] + target_height);
    for (const V* h : {&ground[p], &targets.back()})
      if (const double x = std::fabs(to_f64(*h)); std::isfinite(x)) highest = std::max(highest, x);
  }
  const V height_scale(orv_unit_scale_of(highest));
  const V distance_scale(orv_unit_scale_of(to_f64(distance.back())));
  for (std::size_t p = 0; p < static_cast<std::size_t>(count); ++p) {
    ground[p] = ground[p] * height_scale;
    targets[p] = targets[p] * height_scale;
    distance[p] = distance[p] * distance_scale;
  }
  const V scaled_eye = eye * height_scale;

  std::vector<PyValue> visible;
  visible.reserve(static_cast<std::size_t>(count));
  visible.push_back(py_float(1.0));
  for (std::size_t i = 1; i < static_cast<std::size_t>(count); ++i) {
    const V& target = targets[i];
    bool hidden = false;
    for (std::size_t j = 1; j < i && !hidden; ++j) {
      const V sight = scaled_eye + ((target - scaled_eye) * distance[j]) / distance[i];
      hidden = sight <= ground[j];  // ground on the line hides the target; NaN never does
    }
    visible.push_back(py_float(hidden ? 0.0 : 1.0));
  }
  const V flags = V(py_list_new(std::move(visible)));
  const V n_visible = float_of(V::take(py_sum(flags.py())) - 1);
  return dict_of({{"visible", flags}, {"n_visible", n_visible}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_line_of_sight_profile_compute>("orv_line_of_sight_profile");

}  // namespace telvar::model
