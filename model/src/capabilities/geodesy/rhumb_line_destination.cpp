#include "formula/constants.h"
#include "kernels/ellipsoid.h"
#include "capabilities/geodesy/rhumb.h"
#include "kernels/latitudes.h"
#include "kernels/radii.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Along a rhumb line of bearing α the meridian distance advances by s cos α and the longitude by
// tan α times the change of isometric latitude:
//   m2 = m(φ1) + s cos α,   φ2 = m⁻¹(m2),   Δλ = tan α (ψ(φ2) − ψ(φ1)).
// Due east or west (|cos α| < 1e-12) the line is the parallel: Δλ = s sin α / (N(φ1) cos φ1), with
// no bound on s short of 2500 turns of longitude. Otherwise the line must stay more than one degree
// from a pole, where ψ diverges.
// A hair off east or west, tan α is huge and ψ(φ2) − ψ(φ1) is lost to cancellation; there
// Δλ = s sin α · Δψ/Δm, and as dψ/dm = 1/(N cos φ) the ratio is the mean of that over the short
// step, taken by Simpson's rule (its error, of order (Δφ)⁴, stays far below a double's).
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS PP 1395 (1987), ch. 7 (Mercator,
// the loxodrome) and ch. 3 (meridian distance, isometric latitude).
namespace {
// Below this |cos α| the bearing is taken as due east or west.
constexpr double k_parallel_cos_tolerance = 1e-12;
// At most this many degrees of longitude travelled (2500 turns): beyond, the longitude's double keeps
// no digits of its remainder after whole turns (1e300 m due east came out as 16 W).
constexpr double k_max_longitude_travel_deg = 900000.0;
// Latitude steps (radians) below this take Δψ/Δm by Simpson's rule rather than as a quotient.
constexpr double k_short_step = 1e-4;

// 1/(N cos φ): the rate of the isometric latitude along the meridian distance.
V psi_rate(const V& E, const V& phi) { return 1.0 / (orv_prime_vertical_radius(E, phi) * cos(phi)); }
}  // namespace

V orv_rhumb_line_destination_compute(const V& lat1, const V& lon1, const V& bearing, const V& distance,
                                     const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude("lat1", lat1, false);
  orv_require(abs(lat1) <= 89, "the start latitude must lie within 89 degrees of the equator");
  orv_check_longitude("lon1", lon1);
  orv_check_finite_value("bearing", bearing);
  orv_check_positive_value("the distance", distance);

  const V alpha = radians(bearing);
  const V phi1 = radians(lat1);
  const V c = cos(alpha);

  const auto check_travel = [](const V& dlam) {
    orv_require(abs(degrees(dlam)) <= V(k_max_longitude_travel_deg),
                "the rhumb line may wind at most 2500 times round the Earth (beyond, its longitude keeps no digits)");
  };
  if (abs(c) < k_parallel_cos_tolerance) {
    const V dlam = distance * sin(alpha) / (orv_prime_vertical_radius(E, phi1) * cos(phi1));
    check_travel(dlam);
    const V lon2 = orv_wrap_longitude(lon1 + degrees(dlam));
    return orv_round_outputs(dict_of({{"lat2", lat1}, {"lon2", lon2}}));
  }

  const V m1 = orv_meridian_distance(E, phi1);
  const V m2 = m1 + distance * c;
  const V m_limit = orv_meridian_distance(E, radians(89));
  orv_require(abs(m2) < m_limit, "the rhumb line would reach within 1 degree of a pole");
  const V phi2 = orv_latitude_from_meridian_distance(E, m2);
  V dlam;
  if (abs(phi2 - phi1) < k_short_step) {
    const V phi_mid = orv_latitude_from_meridian_distance(E, m1 + distance * c / 2);
    const V mean_rate = (psi_rate(E, phi1) + 4 * psi_rate(E, phi_mid) + psi_rate(E, phi2)) / 6;
    dlam = distance * sin(alpha) * mean_rate;
  } else {
    dlam = tan(alpha) * (orv_isometric_latitude(E, phi2) - orv_isometric_latitude(E, phi1));
  }
  check_travel(dlam);
  const V lat2 = degrees(phi2);
  const V lon2 = orv_wrap_longitude(lon1 + degrees(dlam));
  return orv_round_outputs(dict_of({{"lat2", lat2}, {"lon2", lon2}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_rhumb_line_destination_compute>("orv_rhumb_line_destination");

}  // namespace telvar::model
