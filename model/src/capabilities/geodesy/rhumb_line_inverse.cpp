#include "formula/constants.h"
#include "kernels/ellipsoid.h"
#include "kernels/geodesic_line.h"
#include "capabilities/geodesy/rhumb.h"
#include "kernels/latitudes.h"
#include "kernels/radii.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Along a rhumb line of bearing α the longitude is linear in the isometric latitude ψ and the
// meridian distance m is linear in the length s:
//   α = atan2(Δλ, Δψ),   s = Δm / cos α = hypot(Δλ, Δψ) · Δm/Δψ.
// On one parallel (Δψ = 0) the line is the parallel itself, s = |Δλ| N(φ) cos φ. When the latitudes
// differ but Δψ is too small for the quotient Δm/Δψ (it vanishes for latitudes an ulp apart, and
// below 1e-8 keeps fewer than eight digits), its limit dm/dψ = N(φ) cos φ at the mean latitude is used.
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS PP 1395 (1987), ch. 7 (Mercator,
// the loxodrome) and ch. 3 (meridian distance, isometric latitude). ψ and m from the model's kernels.

namespace {
const V k_limit_dpsi = 1e-8;  // radians of isometric latitude
}  // namespace

V orv_rhumb_line_inverse_compute(const V& lat1, const V& lon1, const V& lat2, const V& lon2, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude("lat1", lat1, false);
  orv_check_latitude("lat2", lat2, false);
  orv_check_longitude("lon1", lon1);
  orv_check_longitude("lon2", lon2);
  orv_require(abs(lat1) <= 89 && abs(lat2) <= 89, "latitudes must lie within 89 degrees of the equator");

  const V dlam = radians(orv_wrap_longitude(lon2 - lon1));
  const V phi1 = radians(lat1);
  const V phi2 = radians(lat2);

  if (lat1 == lat2) {
    // Longitudes a whole number of turns apart name the same point.
    orv_require(!(dlam == 0), "the two points must be distinct");
    const V distance = abs(dlam) * orv_prime_vertical_radius(E, phi1) * cos(phi1);
    const V bearing = V(0) < dlam ? V(90.0) : V(270.0);
    return orv_round_outputs(dict_of({{"distance", distance}, {"bearing", bearing}}));
  }

  // Differences taken whole: ψ2 − ψ1 and m2 − m1 cancel for close latitudes, and their quotient and
  // the bearing with them.
  const V dpsi = orv_isometric_latitude_between(E, lat1, lat2);
  const V dm = orv_meridian_arc_between(E, lat1, lat2);
  const V bearing = orv_normalize_azimuth(degrees(atan2(dlam, dpsi)));
  V distance;
  if (abs(dpsi) < k_limit_dpsi) {
    const V phi_mean = (phi1 + phi2) / 2;
    distance = hypot(dlam, dpsi) * (orv_prime_vertical_radius(E, phi_mean) * cos(phi_mean));
  } else {
    distance = hypot(dlam, dpsi) * dm / dpsi;
  }
  return orv_round_outputs(dict_of({{"distance", distance}, {"bearing", bearing}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_rhumb_line_inverse_compute>("orv_rhumb_line_inverse");

}  // namespace telvar::model
