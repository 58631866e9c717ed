#include "capabilities/geodesy/authalic.h"

#include "formula/constants.h"
#include "kernels/ellipsoid.h"
#include "kernels/latitudes.h"
#include "kernels/radii.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// The auxiliary latitudes of the geodetic latitude φ:
//   geocentric ψ:  tan ψ = (1 − e²) tan φ        reduced β:     tan β = (1 − f) tan φ
//   conformal χ:   tan χ = τ′(tan φ)              authalic ξ:    sin ξ = q(φ) / q(π/2)
//   rectifying μ:  μ = (π/2) m(φ) / m(π/2)
// with τ′ the conformal tangent, q the authalic function and m the meridian distance.
// Source: C. F. F. Karney, "On auxiliary latitudes", Survey Review 56 (2024), sec. 1; J. P. Snyder,
// "Map Projections: A Working Manual", USGS PP 1395 (1987), ch. 3. Degrees in and out; ψ and β through
// atan2 of scaled sine and cosine, which stays exact in sign and quadrant.

V orv_auxiliary_latitudes_compute(const V& lat, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_latitude("lat", lat, false);
  const V phi = radians(lat);

  const V psi = atan2((1 - E["e2"]) * sin(phi), cos(phi));
  const V beta = atan2((1 - E["f"]) * sin(phi), cos(phi));
  const V chi = atan(orv_conformal_tau(E, tan(phi)));
  const V q = orv_authalic_q(E, phi);
  const V q_p = orv_authalic_q(E, orv_pi() / 2);
  // Rounding can put |q| a hair above q_p next to a pole; the arcsine needs the ratio within [-1, 1].
  V xi = asin(max(V(-1.0), min(V(1.0), q / q_p)));
  // Beyond 45 degrees the arcsine of a ratio near 1 keeps few digits: there ξ = 90° − δ with
  // 1 − sin ξ = 2 sin²(δ/2) = (q_p − q)/q_p, and q_p − q taken whole.
  if (V(45) < abs(lat)) {
    const V r = orv_authalic_q_between(E, abs(lat), V(90)) / q_p;
    const V delta = 2 * asin(sqrt(r / 2));
    xi = copysign(orv_pi() / 2 - delta, lat);
  }
  const V m = orv_meridian_distance(E, phi);
  const V m_p = orv_meridian_distance(E, orv_pi() / 2);
  const V mu = (orv_pi() / 2) * m / m_p;

  return orv_round_outputs(dict_of({{"geocentric", degrees(psi)},
                                    {"reduced", degrees(beta)},
                                    {"conformal", degrees(chi)},
                                    {"authalic", degrees(xi)},
                                    {"rectifying", degrees(mu)}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_auxiliary_latitudes_compute>("orv_auxiliary_latitudes");

}  // namespace telvar::model
