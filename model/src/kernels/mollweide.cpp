// Mollweide's auxiliary angle θ, the root of
//   f(θ) = 2θ + sin 2θ − π sin φ = 0,   f′(θ) = 2 + 2 cos 2θ,
// by Newton's method θ ← θ − f(θ)/f′(θ) from θ = φ.
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987),
// chapter 31 (Mollweide).
// Near a pole f′ vanishes with the root (θ → ±π/2 like (π/2 − |φ|)^(2/3)), so the step can meet an f′
// that rounds to exactly 0; the root is then ±π/2 to the precision that f itself can be evaluated with.
#include "kernels/mollweide.h"

#include "formula/constants.h"

namespace telvar::model {

namespace {

constexpr int k_max_steps = 100;
constexpr double k_step_tolerance = 1e-15;  // radians

}  // namespace

V orv_mollweide_theta(const V& phi) {
  const V pi = orv_pi();
  const V pi_sin_phi = pi * sin(phi);
  V theta = phi;
  for (int i = 0; i < k_max_steps; ++i) {
    const V f = (2 * theta + sin(2 * theta)) - pi_sin_phi;
    const V d = 2 + 2 * cos(2 * theta);
    if (d == V(0)) return copysign(pi / 2, phi);
    const V delta = f / d;
    theta = theta - delta;
    if (abs(delta) < V(k_step_tolerance)) break;
  }
  return theta;
}

}  // namespace telvar::model
