/*
 * Checks the window and cell size, then takes both slope figures from the length of one gradient
 * and the aspect from its direction, rounding last.
 */
#include "capabilities/terrain/terrain_window.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/geodesic_line.h"
#include "kernels/terrain_window.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Slope S = atan ‖∇z‖ and aspect atan2(−∂z/∂x, −∂z/∂y), the downslope direction clockwise from north, from
// Horn's gradient.
V orv_slope_aspect_horn_compute(const V& window, const V& cell_size) {
  orv_elevation_window(window);
  orv_check_positive_value("the cell size", cell_size);
  const auto [gx, gy] = unpack<2>(orv_horn_gradient(window, cell_size));
  const V g = hypot(gx, gy);
  // A zero gradient has no direction, so the aspect is None; with gx = 1, gy = 0 the ground rises
  // eastward and atan2 gives -90 degrees, west.
  const V aspect = g == V(0) ? V() : orv_normalize_azimuth(degrees(atan2(-gx, -gy)));
  // With g = 1 this gives 45 degrees, and the percentage below 100.
  const V slope_deg = degrees(atan(g));
  const V slope_percent = 100 * g;
  return orv_round_outputs(
      dict_of({{"slope_deg", slope_deg}, {"slope_percent", slope_percent}, {"aspect_deg", aspect}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_slope_aspect_horn_compute>("orv_slope_aspect_horn");

}  // namespace telvar::model
