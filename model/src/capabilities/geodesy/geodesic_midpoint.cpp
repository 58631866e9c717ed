#include <cmath>

#include "kernels/ellipsoid.h"
#include "kernels/geodesic_direct.h"
#include "kernels/geodesic_inverse.h"
#include "capabilities/geodesy/geodesics.h"
#include "formula/rounding.h"
#include "formula/constants.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The midpoint is measured along the geodesic, not averaged in coordinates: the inverse problem gives
// the length s and the initial azimuth α1, and the direct problem goes s/2 from the first point on α1.
//
// Near a pole a unit in the last place of a position is a large turn of longitude: where the line passes
// a pole within a metre, 1e-9 m of position is 6e-8 degrees, and the inverse's azimuth and the direct
// problem's arc carry such units. The midpoint is reached a second time from the other end (its own
// inverse, so that its azimuth keeps the digits a reversal by 180 degrees would round away); the two
// arrivals agree to their last digits except there, and their gap bounds what the longitude can claim.
// At a pole itself (its latitude 90 to the digits shown) every meridian meets, and the longitude is 0
// by convention, as the explanation states.
namespace {
// The longitude's error is taken as this many times the gap between the two arrivals.
constexpr double k_gap_to_error = 4.0;
// The gap is asked for only within this cosine of latitude of a pole (6 km of the axis): farther out a
// last unit of position is below the longitude's last digit shown, and the arrival from the far end may
// carry that end's rounding (a line along a meridian keeps 1e-300 degrees of longitude from its start).
constexpr double k_near_pole_cosine = 1e-3;
// Significant digits of the outputs (orv_round12).
constexpr int k_shown_digits = 12;

// lon rounded to the decimals that `error` (degrees) leaves, where those are fewer than its shown
// digits; 0 where the error is half a turn or more.
V longitude_to_its_digits(const V& lon, double error) {
  const double x = to_f64(lon);
  if (!(error < 180.0)) return V(0.0);
  if (error == 0.0 || x == 0.0) return lon;
  const double last_shown = std::pow(10.0, std::floor(std::log10(std::fabs(x))) - (k_shown_digits - 1));
  if (error <= last_shown) return lon;
  const double unit = std::pow(10.0, std::ceil(std::log10(error)));
  return V(std::round(x / unit) * unit + 0.0);
}
}  // namespace

V orv_geodesic_midpoint_compute(const V& lat1, const V& lon1, const V& lat2, const V& lon2, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_geodesic_endpoints(lat1, lon1, lat2, lon2);

  // Along the inverse's own azimuth, its sine and cosine: in degrees, the azimuth from (1e-20, 5) to (0, 6)
  // is 90 to the last place, and the midpoint stayed at 1e-20 degrees of latitude, not 5e-21.
  const GeodesicInverseParts<V> inv = orv_geodesic_inverse_parts(E, lat1, lon1, lat2, lon2);
  const V half = inv.s / 2;
  const auto [lat_mid, lon_mid, az] =
      unpack<3>(orv_geodesic_direct_along(E, lat1, lon1, inv.sin_alpha1, inv.cos_alpha1, half));
  double error = 0.0;
  if (abs(orv_round12(lat_mid)) == V(90.0)) {
    error = HUGE_VAL;
  } else if (std::cos(to_f64(lat_mid) * (3.141592653589793 / 180)) < k_near_pole_cosine) {
    const GeodesicInverseParts<V> back = orv_geodesic_inverse_parts(E, lat2, lon2, lat1, lon1);
    const V lon_back = orv_geodesic_direct_along(E, lat2, lon2, back.sin_alpha1, back.cos_alpha1, back.s / 2)[1];
    error = k_gap_to_error * std::fabs(to_f64(orv_wrap_longitude(lon_back - lon_mid)));
  }
  return orv_round_outputs(dict_of(
      {{"lat_mid", lat_mid}, {"lon_mid", longitude_to_its_digits(lon_mid, error)}, {"distance", inv.s}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_geodesic_midpoint_compute>("orv_geodesic_midpoint");

}  // namespace telvar::model
