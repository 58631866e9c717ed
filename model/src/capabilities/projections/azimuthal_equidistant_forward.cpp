#include "capabilities/projections/conic_azimuthal.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/ellipsoid.h"
#include "kernels/geodesic_inverse.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// The centre's latitude limit: near a pole the azimuth at the centre loses its meaning.
constexpr int k_centre_limit_deg = 89;

}  // namespace

// Azimuthal equidistant, ellipsoidal, forward: the geodesic from the centre (lat0, lon0) to the point
// has length s and azimuth α at the centre (the inverse geodesic problem), and
//   x = FE + s sin α,  y = FN + s cos α,
// so distances and azimuths from the centre are true. Source: J. P. Snyder, "Map Projections: A
// Working Manual", USGS Professional Paper 1395 (1987), equations 25-4 and 25-5 with the geodesic in
// place of his series; the geodesic kernel keeps the point within 150 degrees of the centre.
V orv_azimuthal_equidistant_forward_compute(const V& lat, const V& lon, const V& lat0, const V& lon0,
                                            const V& ellipsoid, const V& FE, const V& FN) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_finite("the false easting and northing", tuple_of(FE, FN));
  // Checked under the page's own names first: the geodesic's check would call them lat1 and lat2.
  orv_check_latitude("lat0", lat0, false);
  orv_check_latitude("lat", lat, false);
  orv_check_longitude("lon0", lon0);
  orv_check_longitude("lon", lon);
  orv_check_geodesic_endpoints(lat0, lon0, lat, lon);
  orv_require(abs(lat0) <= V(k_centre_limit_deg), "the centre must lie within 89 degrees of the equator");

  const V inv = orv_geodesic_inverse(E, lat0, lon0, lat, lon);
  const auto [sin_alpha, cos_alpha] = orv_sin_cos_degrees(inv["az1"]);
  const V x = FE + inv["s"] * sin_alpha;
  const V y = FN + inv["s"] * cos_alpha;
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}, {"distance", inv["s"]}, {"azimuth", inv["az1"]}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_azimuthal_equidistant_forward_compute>("orv_azimuthal_equidistant_forward");

}  // namespace telvar::model
