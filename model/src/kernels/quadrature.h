// Composite 16-point Gauss-Legendre quadrature of a runtime callable, with its per-thread tables.
#pragma once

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
// The same on the double path of a caller, g made by make_float_function (or its state on the
// caller's stack): the value the call above gives for g's function value.
VFloat orv_gauss_legendre_integrate(const FloatFunction& g, VFloat a, VFloat b);

}  // namespace telvar::model
