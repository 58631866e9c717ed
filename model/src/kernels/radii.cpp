#include "kernels/radii.h"

#include <array>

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

namespace {

// a/(1 + n) and the series' coefficients of φ, sin 2φ, sin 4φ, sin 6φ and sin 8φ.
std::array<V, 6> meridian_series(const V& E) {
  const V n = E["n"];
  const V n2 = n * n;
  const V n3 = pow(n, 3);
  const V n4 = pow(n, 4);
  return {E["a"] / (1 + n),
          1 + n2 / 4 + n4 / 64,
          -V(1.5) * (n - n3 / 8),
          (V(15.0) / 16) * (n2 - n4 / 4),
          -(V(35.0) / 48) * n3,
          (V(315.0) / 512) * n4};
}

}  // namespace

V orv_meridian_distance(const V& E, const V& phi) {
  const auto [A, c1, c2, c3, c4, c5] = meridian_series(E);
  const V S = c1 * phi + c2 * sin(2 * phi) + c3 * sin(4 * phi) + c4 * sin(6 * phi) + c5 * sin(8 * phi);
  return A * S;
}

// With sin 2kφ2 − sin 2kφ1 = 2 cos k(φ1 + φ2) sin k(φ2 − φ1) and φ2 − φ1 from the difference of the
// degrees, no term is a difference of two near numbers.
V orv_meridian_arc_between(const V& E, const V& lat1, const V& lat2) {
  const auto [A, c1, c2, c3, c4, c5] = meridian_series(E);
  const V d = radians(lat2 - lat1);
  const V sum = radians(lat1 + lat2);
  auto term = [&](const V& c, int k) { return c * (2 * cos(k * sum) * sin(k * d)); };
  return A * (c1 * d + term(c2, 1) + term(c3, 2) + term(c4, 3) + term(c5, 4));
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
