#include "capabilities/projections/conic_azimuthal.h"
#include "formula/constants.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "kernels/conic.h"
#include "kernels/ellipsoid.h"
#include "kernels/latitudes.h"
#include "runner/procedure_row.h"

namespace telvar::model {

namespace {

// Newton's method on q(φ) = q: at most 60 steps, ending after the first below 1e-16 radians. Near the
// poles the step often stays above that, and the 60th iterate is taken.
constexpr int k_max_newton_steps = 60;
constexpr double k_newton_tolerance = 1e-16;

// A point whose authalic value reaches q_p within this relative margin is outside: it lies at or beyond
// the image of a pole.
constexpr double k_polar_margin = 1e-12;

}  // namespace

// Albers equal-area conic, inverse, on the cone (n, C, ρ(φ)) of orv_albers_setup, with s = sign n:
//   dx = x − FE,  dy = ρ0 − (y − FN),  ρ = hypot(dx, dy),  θ = atan2(s dx, s dy),
//   q = (C − (ρ n / a)²) / n,  λ = λ0 + θ / n
// with q written as q0 − (n (dx² + (y − FN)²) − 2 ρ0 n (y − FN)) / a², q0 = q(φ0), the same value
// without the difference of ρ² and ρ0², both far larger than y on a cone of small n.
// and φ from q(φ) = q by Newton's method, starting at asin(q / 2), with the step
//   Δφ = (q(φ) − q) (1 − e² sin²φ)² / (2 (1 − e²) cos φ).
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987),
// equations 14-8 to 14-12 and 3-16. Refused: points at or beyond the image of a pole (|q| ≥ q_p),
// latitudes beyond 89 degrees, and points off the developed cone (|θ| > π|n|).
V orv_albers_equal_area_inverse_compute(const V& x, const V& y, const V& lat1, const V& lat2, const V& lat0,
                                        const V& lon0, const V& ellipsoid, const V& FE, const V& FN) {
  const V E = orv_ellipsoid(ellipsoid);
  orv_check_conic_grid_point(x, y, lon0, FE, FN);
  const auto [n, C, rho, m, q] = unpack<5>(orv_albers_setup(E, lat1, lat2, lat0));

  const V a = E["a"];
  const V e2 = E["e2"];
  const V rho0 = rho(radians(lat0));
  const auto [r, theta, s] = unpack<3>(orv_cone_polar(x, y, FE, FN, rho0, n));
  const V dx = x - FE;
  const V dy = y - FN;
  const V qv = q(radians(lat0)) - (n * (dx * dx + dy * dy) - ((2 * rho0) * n) * dy) / (a * a);
  const V qp = orv_authalic_q(E, orv_pi() / 2);
  orv_require(abs(qv) < qp * V(1 - k_polar_margin), "the point lies outside the projected area");

  V phi = asin(max(V(-1.0), min(V(1.0), qv / 2)));
  const V two_one_minus_e2 = V(2) * (1 - e2);
  for (int step = 0; step < k_max_newton_steps; ++step) {
    const V sp = sin(phi);
    const V w = pow(1 - (e2 * sp) * sp, 2);
    const V d = ((orv_authalic_q(E, phi) - qv) * w) / (two_one_minus_e2 * cos(phi));
    phi = phi - d;
    if (abs(d) < V(k_newton_tolerance)) break;
  }
  const V lat = degrees(phi);
  orv_check_off_the_poles(lat);
  orv_check_cone_sector(theta, n);
  const V lon = orv_wrap_longitude(lon0 + degrees(theta / n));
  return orv_round_outputs(dict_of({{"lat", lat}, {"lon", lon}}));
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_albers_equal_area_inverse_compute>("orv_albers_equal_area_inverse");

}  // namespace telvar::model
