// Composite 16-point Gauss-Legendre quadrature of a runtime callable, with its per-thread tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formula/float_function.h"
#include "formula/v.h"

namespace telvar::model {

// The per-thread lists of the 16 nodes on [−1, 1] (from +0.98940… down to −0.98940…) and of their
// weights, item i belonging to node i.
V orv_gl16_nodes();
V orv_gl16_weights();

// ∫ from a to b of g, g a function value called with one Float: n = max(1, ⌈|b − a|/(π/4)⌉) panels of
// 16 points each, the 16·n terms summed exactly (fsum). a == b gives 0.0 without calling g; b < a
// gives the negated integral.
V orv_gauss_legendre_integrate(const V& g, const V& a, const V& b);
// ∫ from a to a + w of g, w ≥ 0 the width: the quadrature over [a, a + w], scaled by w over the width
// that a + w − a keeps. a + w keeps only the digits of w that a leaves it, which for a small w are few;
// where it keeps none (a + w rounds to a), w·g(a).
V orv_gauss_legendre_integrate_width(const V& g, const V& a, const V& w);
// The same with `points` (16, 8 or 4) points a panel in place of 16, for an integrand smooth enough
// that fewer give the same digits (see orv_gauss_legendre_points).
V orv_gauss_legendre_integrate_width(const V& g, const V& a, const V& w, int points);
// The fewest points a panel needs, 4, 8 or 16, for an integrand with no singularity inside the ellipse of
// size rho about the panel (foci at its ends; the size is the sum of its half-axes over the half-width).
// The n-point rule is good to about rho^−2n of the integral: the 16-point rule, which the quadratures
// above take where rho ≥ 3, to some 5e-16 (3^−32). 8 points reach that at rho = 9 and 4 at rho = 81; each
// is taken only at thrice that size, so that the bound holds on an ellipse a third of the way out, where
// the integrand is still within a small factor of its size on the panel.
int orv_gauss_legendre_points(double rho);
// The size of the least ellipse about a panel of half-width r through a point y off the panel's line:
// |y|/r + √((y/r)² + 1), that of the point abreast of the centre.
double orv_ellipse_size_off_line(double y, double r);
// The panels of the quadratures above over an arc of this width.
double orv_gauss_legendre_panels(double width);
// The same on the double path of a caller, g made by make_float_function (or its state on the
// caller's stack): the value the call above gives for g's function value.
VFloat orv_gauss_legendre_integrate(const FloatFunction& g, VFloat a, VFloat b);
VFloat orv_gauss_legendre_integrate_width(const FloatFunction& g, VFloat a, VFloat w);
VFloat orv_gauss_legendre_integrate_width(const FloatFunction& g, VFloat a, VFloat w, int points);

// What a quadrature on the double path keeps of its integrand for a later quadrature over the same
// ends: g's value at each point, in order, and the work each panel's values counted. Kept only where
// every panel's values were worked out on the double path at once (no work limit set) and at most
// four panels.
struct QuadratureKeep {
  static constexpr std::size_t k_max_panels = 4;
  double a = 0.0;
  double b = 0.0;
  std::size_t panels = 0;  // 0 where nothing is kept
  double values[16 * k_max_panels];
  std::uint64_t work[k_max_panels];
};
// The quadrature above, keeping g's values in `keep`.
VFloat orv_gauss_legendre_integrate(const FloatFunction& g, VFloat a, VFloat b, QuadratureKeep& keep);
// ∫ from a to b of h(g(x)), `keep` holding g's values from a quadrature of g over these same ends: the
// value and the work that the quadrature of x ↦ h(g(x)) gives, g's work counted as it was then. Nothing,
// with nothing counted, where the kept values do not serve (other ends, nothing kept, a work limit set,
// or h leaving its double path): the caller then integrates the composition itself.
std::optional<VFloat> orv_gauss_legendre_integrate_kept(const FloatFunction& h, const QuadratureKeep& keep, VFloat a,
                                                        VFloat b);

}  // namespace telvar::model
