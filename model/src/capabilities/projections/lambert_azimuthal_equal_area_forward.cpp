#include "capabilities/projections/conic_azimuthal.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/conic.h"
#include "kernels/ellipsoid.h"
#include "kernels/geodesic_line.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// The point's latitude limit: the clamp of β keeps asin in its domain up to there.
constexpr double k_latitude_limit_deg = 89.9;
// The polar aspect is not offered: cos β1 must stay well away from zero.
constexpr int k_centre_limit_deg = 89;
// Beyond this the point nears the antipode of the centre, where the denominator of B vanishes.
constexpr int k_reach_deg = 120;

}  // namespace

// Lambert azimuthal equal-area, forward, oblique and equatorial aspects, through the authalic sphere:
//   q_p = q(π/2),  R_q = a √(q_p / 2),  β = asin(q(φ) / q_p),  D = a m(φ1) / (R_q cos β1),
//   B = R_q √(2 / (1 + sin β1 sin β + cos β1 cos β cos Δλ)),
//   x = FE + B D cos β sin Δλ,  y = FN + (B / D) (cos β1 sin β − sin β1 cos β cos Δλ)
// with q the authalic function, m(φ) = cos φ / √(1 − e² sin² φ), (φ1, λ0) the centre and Δλ = λ − λ0
// wrapped into (−180, 180]. Source: J. P. Snyder, "Map Projections: A Working Manual", USGS
// Professional Paper 1395 (1987), equations 3-11, 3-12, 24-2 and 24-17 to 24-21. The quotient of β is
// clamped to [−1, 1] against rounding near the poles.
V orv_lambert_azimuthal_equal_area_forward_compute(const V& lat, const V& lon, const V& lat0, const V& lon0,
                                                   const V& ellipsoid, const V& FE, const V& FN) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude_within(lat, lon, V(k_latitude_limit_deg));
  orv_check_latitude("lat0", lat0, false);
  orv_require(abs(lat0) <= V(k_centre_limit_deg),
              "the centre must lie within 89 degrees of the equator (the polar aspect is not supported)");
  orv_check_longitude("lon0", lon0);
  orv_check_finite("the false easting and northing", tuple_of(FE, FN));
  orv_require(orv_central_angle(lat0, lon0, lat, lon) <= V(k_reach_deg),
              "the point must lie within 120 degrees of the centre");

  const V a = E["a"];
  const V e2 = E["e2"];
  const V q = orv_authalic_q_closure(E);
  const V qp = q(orv_pi() / 2);
  const V Rq = a * sqrt(qp / 2);
  const V phi1 = radians(lat0);
  const V beta1 = asin(q(phi1) / qp);
  const V beta = asin(max(V(-1.0), min(V(1.0), q(radians(lat)) / qp)));
  const V m1 = cos(phi1) / sqrt(1 - e2 * pow(sin(phi1), 2));
  const V D = (a * m1) / (Rq * cos(beta1));
  const auto [sin_dlam, cos_dlam] = orv_sin_cos_degrees(orv_wrap_longitude(lon - lon0));
  const V sin_b1 = sin(beta1);
  const V cos_b1 = cos(beta1);
  const V sin_b = sin(beta);
  const V cos_b = cos(beta);
  const V B = Rq * sqrt(V(2) / ((1 + sin_b1 * sin_b) + (cos_b1 * cos_b) * cos_dlam));
  const V x = FE + ((B * D) * cos_b) * sin_dlam;
  const V y = FN + (B / D) * (cos_b1 * sin_b - (sin_b1 * cos_b) * cos_dlam);
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_lambert_azimuthal_equal_area_forward_compute>("orv_lambert_azimuthal_equal_area_forward");

}  // namespace telvar::model
