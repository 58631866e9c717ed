#include "capabilities/projections/projections_perspective.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/sphere_view.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The orthographic projection of the sphere of radius R: the view from infinitely far above the centre
// (lat0, lon0), in which only the near hemisphere shows; a point is visible while cos c >= 0, the limb
// included. Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395
// (1987), chapter 20 (orthographic).
V orv_orthographic_forward_compute(const V& lat, const V& lon, const V& lat0, const V& lon0, const V& R) {
  const auto [cos_c, x, y] = unpack<3>(orv_sphere_view(lat, lon, lat0, lon0, R));
  orv_require(V(0) <= cos_c, "the point lies on the far side of the globe (not visible in the orthographic view)");
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_orthographic_forward_compute>("orv_orthographic_forward");

}  // namespace telvar::model
