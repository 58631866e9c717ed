#include "capabilities/point_patterns/point_patterns.h"

#include <utility>
#include <vector>

#include "formula/rounding.h"
#include "kernels/point_patterns.h"
#include "kernels/statistics.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The mean centre (x̄, ȳ) of n points and their standard distance in the population form:
//   x̄ = Σ x_i / n,   ȳ = Σ y_i / n,   SD = √( Σ [(x_i − x̄)² + (y_i − ȳ)²] / n ).
// Source: D. Ebdon, "Statistics in Geography", 2nd ed., Blackwell (1985), ch. 9. Sums are exactly rounded
// (fsum), and the distances are taken from the computed centre, so three equal points give a residue.
V orv_mean_center_standard_distance_compute(const V& x, const V& y) {
  const V n = orv_point_count(x, y);

  const PointCentre c = orv_point_centre(x, y, nullptr, n);
  return orv_round_outputs(dict_of({{"mean_x", c.mean_x}, {"mean_y", c.mean_y}, {"std_distance", c.distance}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_mean_center_standard_distance_compute>("orv_mean_center_standard_distance");

}  // namespace telvar::model
