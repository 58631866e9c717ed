#include "capabilities/coordinates/frames.h"

#include "formula/constants.h"
#include "kernels/ellipsoid.h"
#include "kernels/frames.h"
#include "kernels/geodesic_line.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Look angles from the target's local coordinates (e, n, u) at the observer:
//   azimuth = atan2(e, n) clockwise from north in [0, 360),   elevation = atan2(u, √(e² + n²)).
// Source: B. Hofmann-Wellenhof, H. Lichtenegger, E. Wasle, "GNSS – Global Navigation Satellite
// Systems" (Springer, 2008), ch. 2 (local-level systems). The observer and target are checked, and the slant range
// taken, by the geodetic-to-ENU compute; the angles come from its unrounded e, n, u.

V orv_look_angles_compute(const V& lat0, const V& lon0, const V& h0, const V& lat, const V& lon, const V& h,
                          const V& ellipsoid) {
  const V L = orv_geodetic_to_enu_compute(lat0, lon0, h0, lat, lon, h, ellipsoid);
  // Without a separation there is no direction to look in.
  orv_require(V(0) < L["slant_range"], "the target must differ from the observer");
  const V E = orv_ellipsoid(ellipsoid);
  const auto [e, n, u, d] = unpack<4>(orv_enu_offset(E, lat0, lon0, h0, lat, lon, h));

  const V azimuth = orv_normalize_azimuth(degrees(atan2(e, n)));
  const V elevation = degrees(atan2(u, hypot(e, n)));
  const V slant_range = L["slant_range"];
  return orv_round_outputs(dict_of({{"azimuth", azimuth}, {"elevation", elevation}, {"slant_range", slant_range}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row = procedure_row<orv_look_angles_compute>("orv_look_angles");

}  // namespace telvar::model
