#include "kernels/radii.h"

#include "formula/constants.h"

namespace telvar::model {

// --- Radii of curvature ---
// --- Meridian distance ---
// --- Mercator scale ---

// --- Radii of curvature ---
// N = a / √(1 − e²s²),  M = a(1 − e²) / (1 − e²s²)^(3/2),  s = sin φ.

V orv_prime_vertical_radius(const V& E, const V& phi) {
  const V s = sin(phi);
  return E["a"] / sqrt(1 - E["e2"] * pow(s, 2));
}

V orv_meridional_radius(const V& E, const V& phi) {
  const V s = sin(phi);
  return (E["a"] * (1 - E["e2"])) / pow(1 - E["e2"] * pow(s, 2), 1.5);
}

// --- Meridian distance ---
// Helmert's series in the third flattening n, truncated after n⁴:
//   m = a/(1 + n) · [ (1 + n²/4 + n⁴/64)φ − (3/2)(n − n³/8) sin 2φ + (15/16)(n² − n⁴/4) sin 4φ
//                     − (35/48) n³ sin 6φ + (315/512) n⁴ sin 8φ ]
// Source: F. R. Helmert, Die mathematischen und physikalischen Theorieen der höheren Geodäsie,
// vol. 1 (1880).

V orv_meridian_distance(const V& E, const V& phi) {
  const V n = E["n"];
  const V n2 = n * n;
  const V n3 = pow(n, 3);
  const V n4 = pow(n, 4);
  const V A = E["a"] / (1 + n);
  const V c1 = 1 + n2 / 4 + n4 / 64;
  const V c2 = -V(1.5) * (n - n3 / 8);
  const V c3 = (V(15.0) / 16) * (n2 - n4 / 4);
  const V c4 = -(V(35.0) / 48) * n3;
  const V c5 = (V(315.0) / 512) * n4;
  const V S = c1 * phi + c2 * sin(2 * phi) + c3 * sin(4 * phi) + c4 * sin(6 * phi) + c5 * sin(8 * phi);
  return A * S;
}

namespace {
// At most this many corrections; done once one is below the tolerance (radians).
constexpr int k_meridian_newton_steps = 50;
constexpr double k_meridian_phi_tolerance = 1e-16;
}  // namespace

// Newton's method with M as the derivative of m, from the latitude that the quarter meridian mq
// would give on a sphere; the test follows each correction.
V orv_latitude_from_meridian_distance(const V& E, const V& m) {
  const V mq = orv_meridian_distance(E, orv_pi() / 2);
  V phi = ((m / mq) * orv_pi()) / 2;
  for (int i = 0; i < k_meridian_newton_steps; ++i) {
    const V delta = (orv_meridian_distance(E, phi) - m) / orv_meridional_radius(E, phi);
    phi = phi - delta;
    if (abs(delta) < k_meridian_phi_tolerance) break;
  }
  return phi;
}

// --- Mercator scale ---
// k0 = cos φ / √(1 − e² sin²φ) at the true-scale parallel φ.

V orv_mercator_k0(const V& E, const V& phi_ts) {
  return cos(radians(phi_ts)) / sqrt(1 - E["e2"] * pow(sin(radians(phi_ts)), 2));
}

}  // namespace telvar::model
