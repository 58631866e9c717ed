// Mollweide's auxiliary angle θ, the root of
//   f(θ) = 2θ + sin 2θ − π sin φ = 0,   f′(θ) = 2 + 2 cos 2θ,
// by Newton's method θ ← θ − f(θ)/f′(θ) from θ = φ.
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987),
// chapter 31 (Mollweide).
// Near a pole f′ vanishes with the root (π/2 − |θ| goes like (π/2 − |φ|)^(2/3)), and f, a difference of
// numbers near π, keeps only absolute digits: θ there comes from the same equation in δ = π/2 − |θ| and
// ε = π/2 − |φ|,
//   g(δ) = (2δ − sin 2δ) − 2π sin²(ε/2) = 0,   g′(δ) = 4 sin²δ,
// with 2δ − sin 2δ summed as its series for small δ, so that every term keeps its relative digits. g is
// convex on (0, π/2], and Newton's method starts from the root of the series' first term,
// δ0 = (3π sin²(ε/2) / 2)^(1/3), which lies below the root: after the first step the iterates fall
// monotonically onto it.
#include "kernels/mollweide.h"

#include "formula/constants.h"

namespace telvar::model {

namespace {

constexpr int k_max_steps = 100;
constexpr double k_step_tolerance = 1e-15;  // radians
// δ's steps end below this fraction of δ, which may itself be as small as the latitude allows.
constexpr double k_relative_step_tolerance = 1e-16;
// Above this latitude (radians of colatitude below π/4) θ is found through δ.
constexpr double k_switch_colat = 0.7853981633974483;
// u − sin u by its series below this u, directly above it (where the cancellation costs under 5 bits).
constexpr double k_series_limit = 0.5;
constexpr int k_max_series_terms = 12;  // u^25/25! is below 1e-17 of u³/6 for u < 0.5

// u − sin u = u³/3! − u⁵/5! + u⁷/7! − …
V u_minus_sin_u(const V& u) {
  if (!(u < V(k_series_limit))) return u - sin(u);
  const V u2 = u * u;
  V term = (u2 * u) / 6;
  V sum = term;
  for (int k = 2; k <= k_max_series_terms; ++k) {
    term = -term * u2 / V(double((2 * k) * (2 * k + 1)));
    sum = sum + term;
  }
  return sum;
}

V theta_by_newton(const V& phi) {
  const V pi_sin_phi = orv_pi() * sin(phi);
  V theta = phi;
  for (int i = 0; i < k_max_steps; ++i) {
    const V f = (2 * theta + sin(2 * theta)) - pi_sin_phi;
    const V d = 2 + 2 * cos(2 * theta);
    const V delta = f / d;
    theta = theta - delta;
    if (abs(delta) < V(k_step_tolerance)) break;
  }
  return theta;
}

// δ = π/2 − |θ| from ε = π/2 − |φ|; 0 at the pole.
V delta_near_pole(const V& colat) {
  const V half_sin = sin(colat / 2);
  const V r = (2 * orv_pi()) * (half_sin * half_sin);
  if (r == V(0)) return V(0.0);
  V delta = pow((3 * r) / 4, V(1.0 / 3));
  for (int i = 0; i < k_max_steps; ++i) {
    const V s = sin(delta);
    const V step = (u_minus_sin_u(2 * delta) - r) / (4 * (s * s));
    delta = delta - step;
    if (abs(step) <= V(k_relative_step_tolerance) * delta) break;
  }
  return delta;
}

}  // namespace

MollweideAngle orv_mollweide_angle(const V& phi, const V& colat) {
  if (!(colat < V(k_switch_colat))) {
    const V theta = theta_by_newton(phi);
    return {cos(theta), sin(theta)};
  }
  const V delta = delta_near_pole(colat);
  return {sin(delta), copysign(cos(delta), phi)};
}

}  // namespace telvar::model
