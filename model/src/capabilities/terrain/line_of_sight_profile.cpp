#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "capabilities/terrain/terrain_flow.h"
#include "formula/constants.h"
#include "formula/validators.h"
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

  const V eye = ground[0] + observer_height;
  std::vector<PyValue> visible;
  visible.reserve(static_cast<std::size_t>(count));
  visible.push_back(py_float(1.0));
  for (std::size_t i = 1; i < static_cast<std::size_t>(count); ++i) {
    const V target = ground[i] + target_height;
    bool hidden = false;
    for (std::size_t j = 1; j < i && !hidden; ++j) {
      const V sight = eye + ((target - eye) * distance[j]) / distance[i];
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
