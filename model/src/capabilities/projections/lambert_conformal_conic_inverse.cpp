#include "capabilities/projections/conic_azimuthal.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/conic.h"
#include "kernels/ellipsoid.h"
#include "kernels/latitudes.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Lambert conformal conic, inverse, on the cone (n, F, ρ(φ)) of orv_lcc_setup, with s = sign n:
//   dx = x − FE,  dy = ρ0 − (y − FN),  ρ = s hypot(dx, dy),  θ = atan2(s dx, s dy),
//   ψ = −ln(ρ / (a F)) / n,  φ = atan τ with τ′(τ) = sinh ψ,  λ = λ0 + θ / n
// with ψ written as ψ0 − ln(ρ / ρ0) / n and (ρ/ρ0)² − 1 = (dx/ρ0)² + ((y − FN)/ρ0)((y − FN)/ρ0 − 2), the same
// value without the quotient of ρ and ρ0, both far larger than y on a cone of small n.
// where τ′(τ) = tan χ is the conformal latitude's tangent, inverted by Newton's method. Source:
// J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987), equations
// 14-10 and 15-8 to 15-11 (with ψ in place of ln t). Refused: the apex (ρ = 0), latitudes beyond 89
// degrees, and points off the developed cone (|θ| > π|n|), which no latitude and longitude map to.
V orv_lambert_conformal_conic_inverse_compute(const V& x, const V& y, const V& lat1, const V& lat2, const V& lat0,
                                              const V& lon0, const V& ellipsoid, const V& FE, const V& FN) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_conic_grid_point(x, y, lon0, FE, FN);
  const auto [n, F, rho_of, m] = unpack<4>(orv_lcc_setup(E, lat1, lat2, lat0));

  const V rho0 = rho_of(radians(lat0));
  const auto [r, theta, s] = unpack<3>(orv_cone_polar(x, y, FE, FN, rho0, n));
  const V rho = s * r;
  orv_require(V(0) < rho * s, "the point is the apex of the cone");
  const V dx = x - FE;
  const V dy = (y - FN) / rho0;
  const V u = pow(dx / rho0, 2) + dy * (dy - 2);  // (ρ/ρ0)² − 1
  const V psi = orv_isometric_latitude(E, radians(lat0)) - (log1p(u) / 2) / n;
  const V tau = orv_tau_from_conformal_tau(E, sinh(psi));
  const V lat = degrees(atan(tau));
  orv_check_off_the_poles(lat);
  orv_check_cone_sector(theta, n);
  const V lon = orv_wrap_longitude(lon0 + degrees(theta / n));
  return orv_round_outputs(dict_of({{"lat", lat}, {"lon", lon}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_lambert_conformal_conic_inverse_compute>("orv_lambert_conformal_conic_inverse");

}  // namespace telvar::model
