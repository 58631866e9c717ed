#include "capabilities/point_patterns/point_patterns.h"

#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/point_patterns.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The weighted mean centre of n points with weights w_i ≥ 0, W = Σ w_i > 0, and the weighted standard
// distance about it:
//   x̄_w = Σ w_i x_i / W,   ȳ_w = Σ w_i y_i / W,   SD_w = √( Σ w_i [(x_i − x̄_w)² + (y_i − ȳ_w)²] / W ).
// Source: D. Ebdon, "Statistics in Geography", 2nd ed., Blackwell (1985), ch. 9. Every sum is exactly
// rounded (fsum); a point of weight zero adds nothing.
V orv_weighted_mean_center_compute(const V& x, const V& y, const V& w) {
  const V n = len(x);
  const V ny = len(y);
  orv_require(n == ny && ny == len(w) && V(1) <= n, "give one y and one weight per x");
  for (const PyValue& wi : orv_items_of(w)) orv_check_nonnegative_value("each weight", V(wi));
  // The weights scaled by a power of two: weights of 1e300 overflowed in w·x and w·d², weights of
  // 1e-300 lost digits in the subnormals.
  const V weight_scale(orv_unit_scale({&w}));
  const std::vector<PyValue> ws = orv_scaled_items(w, weight_scale);
  const V W = fsum(orv_list_from(ws));
  orv_require(V(0) < W, "the weights must not all be zero");
  const PointCentre c = orv_point_centre(x, y, &ws, W);
  return orv_round_outputs(
      dict_of({{"wmean_x", c.mean_x}, {"wmean_y", c.mean_y}, {"weighted_std_distance", c.distance}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_weighted_mean_center_compute>("orv_weighted_mean_center");

}  // namespace telvar::model
