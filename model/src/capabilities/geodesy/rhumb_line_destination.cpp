#include "formula/constants.h"
#include "kernels/ellipsoid.h"
#include "capabilities/geodesy/rhumb.h"
#include "kernels/latitudes.h"
#include "kernels/radii.h"
#include "formula/rounding.h"
#include "formula/validators.h"

namespace telvar::model {

// Along a rhumb line of bearing α the meridian distance advances by s cos α and the longitude by
// tan α times the change of isometric latitude:
//   m2 = m(φ1) + s cos α,   φ2 = m⁻¹(m2),   Δλ = tan α (ψ(φ2) − ψ(φ1)).
// Due east or west (|cos α| < 1e-12) the line is the parallel: Δλ = s sin α / (N(φ1) cos φ1), with
// no bound on s. Otherwise the line must stay more than one degree from a pole, where ψ diverges.
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS PP 1395 (1987), ch. 7 (Mercator,
// the loxodrome) and ch. 3 (meridian distance, isometric latitude).
V orv_rhumb_line_destination_compute(const V& lat1, const V& lon1, const V& bearing, const V& distance,
                                     const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude("lat1", lat1, false);
  orv_require(abs(lat1) <= 89, "the start latitude must lie within 89 degrees of the equator");
  orv_check_longitude("lon1", lon1);
  orv_check_finite("bearing", tuple_of(bearing));
  orv_check_positive("the distance", tuple_of(distance));

  const V alpha = bearing * orv_deg();
  const V phi1 = lat1 * orv_deg();
  const V c = cos(alpha);

  if (abs(c) < 1e-12) {
    const V dlam = distance * sin(alpha) / (orv_prime_vertical_radius(E, phi1) * cos(phi1));
    const V lon2 = orv_wrap_longitude(lon1 + dlam / orv_deg());
    return orv_round_outputs(dict_of({{"lat2", lat1}, {"lon2", lon2}}));
  }

  const V m1 = orv_meridian_distance(E, phi1);
  const V m2 = m1 + distance * c;
  const V m_limit = orv_meridian_distance(E, 89 * orv_deg());
  orv_require(abs(m2) < m_limit, "the rhumb line would reach within 1 degree of a pole");
  const V phi2 = orv_latitude_from_meridian_distance(E, m2);
  const V psi2 = orv_isometric_latitude(E, phi2);
  const V dlam = tan(alpha) * (psi2 - orv_isometric_latitude(E, phi1));
  const V lat2 = phi2 / orv_deg();
  const V lon2 = orv_wrap_longitude(lon1 + dlam / orv_deg());
  return orv_round_outputs(dict_of({{"lat2", lat2}, {"lon2", lon2}}));
}

}  // namespace telvar::model
