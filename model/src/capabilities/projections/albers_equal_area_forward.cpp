#include "capabilities/projections/conic_azimuthal.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "kernels/conic.h"
#include "kernels/ellipsoid.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// Albers equal-area conic, forward, with D = π/180 and the cone (n, C, ρ(φ), m(φ), q(φ)) of
// orv_albers_setup, ρ(φ) = a √(C − n q(φ)) / n:
//   θ = n Δλ D,  x = FE + ρ sin θ,  y = FN + ρ0 − ρ cos θ,  k = ρ n / (a m),  h = 1 / k
// with ρ = ρ(φ), ρ0 = ρ(φ0) and Δλ = λ − λ0 wrapped into (−180, 180]. Source: J. P. Snyder, "Map
// Projections: A Working Manual", USGS Professional Paper 1395 (1987), equations 14-1 to 14-7 and
// 14-15. Equal area: h k = 1 before the rounding. ρ0 − ρ cos θ is taken as
// a (q − q0) / (√(C − n q0) + √(C − n q)) + 2 ρ sin²(θ/2): a cone of small n has ρ and ρ0 far larger than
// y, whose digits the plain difference would lose.
V orv_albers_equal_area_forward_compute(const V& lat, const V& lon, const V& lat1, const V& lat2, const V& lat0,
                                        const V& lon0, const V& ellipsoid, const V& FE, const V& FN) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_conic_point(lat, lon, lon0, FE, FN);
  const auto [n, C, rho, m, q] = unpack<5>(orv_albers_setup(E, lat1, lat2, lat0));

  const V phi = radians(lat);
  const V rho_p = rho(phi);
  const V theta = radians(n * orv_wrap_longitude(lon - lon0));
  const V k = (rho_p * n) / (E["a"] * m(phi));
  const V x = FE + rho_p * sin(theta);
  const V q_p = q(phi);
  const V q0 = q(radians(lat0));
  const V rho0_less_rho = (E["a"] * (q_p - q0)) / (sqrt(C - n * q0) + sqrt(C - n * q_p));
  const V half = sin(theta / 2);
  const V y = (FN + rho0_less_rho) + ((2 * rho_p) * half) * half;
  const V h = V(1) / k;
  return orv_round_outputs(dict_of({{"x", x}, {"y", y}, {"k", k}, {"h", h}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_albers_equal_area_forward_compute>("orv_albers_equal_area_forward");

}  // namespace telvar::model
