#include "capabilities/projections/conic_azimuthal.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/conic.h"
#include "kernels/latitudes.h"
#include "kernels/ellipsoid.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// Degrees from the pole away from the apex within which ρ grows too large to be of use.
constexpr int k_opposite_pole_limit_deg = 80;

}  // namespace

// Lambert conformal conic, forward, with D = π/180 and the cone (n, F, ρ(φ), m(φ)) of orv_lcc_setup:
//   θ = n Δλ D,  x = FE + ρ sin θ,  y = FN + ρ0 − ρ cos θ,  k = ρ n / (a m),  γ = θ / D (degrees)
// with ρ = ρ(φ), ρ0 = ρ(φ0) and Δλ = λ − λ0 wrapped into (−180, 180] so that the antimeridian needs
// no special case. Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper
// 1395 (1987), equations 15-1 to 15-11. For a southern cone n, F, ρ and ρ0 are negative and the same
// formulas hold (k stays positive). Points beyond 80 degrees towards the pole away from the apex are
// refused: ρ grows without bound there. ρ0 − ρ cos θ is taken as ρ (expm1(n (ψ − ψ0)) + 2 sin²(θ/2)), ψ the
// isometric latitude, as ρ0 = ρ e^(n (ψ − ψ0)): a cone of small n has ρ and ρ0 far larger than y, whose
// digits the plain difference would lose.
V orv_lambert_conformal_conic_forward_compute(const V& lat, const V& lon, const V& lat1, const V& lat2, const V& lat0,
                                              const V& lon0, const V& ellipsoid, const V& FE, const V& FN) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_conic_point(lat, lon, lon0, FE, FN);
  const auto [n, F, rho, m] = unpack<4>(orv_lcc_setup(E, lat1, lat2, lat0));
  const V opposite_limit = V(-k_opposite_pole_limit_deg) * abs(n);
  orv_require(opposite_limit < lat * n, "the point lies too close to the pole opposite the cone's apex");

  const V phi = radians(lat);
  const V rho_p = rho(phi);
  const V theta = radians(n * orv_wrap_longitude(lon - lon0));
  const V x = FE + rho_p * sin(theta);
  const V dpsi = orv_isometric_latitude(E, phi) - orv_isometric_latitude(E, radians(lat0));
  const V half = sin(theta / 2);
  const V y = FN + rho_p * (expm1(n * dpsi) + (2 * half) * half);
  const V k = (rho_p * n) / (E["a"] * m(phi));
  const V gamma = degrees(theta);
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}, {"k", k}, {"gamma", gamma}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_lambert_conformal_conic_forward_compute>("orv_lambert_conformal_conic_forward");

}  // namespace telvar::model
