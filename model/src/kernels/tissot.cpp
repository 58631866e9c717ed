// Partial derivatives of world projections on the unit sphere, for the Tissot indicatrix:
//   Mercator              x = lam,              y = ln tan(pi/4 + phi/2)
//   equirectangular       x = lam,              y = phi
//   cylindrical equal-area x = lam,             y = sin phi
//   sinusoidal            x = lam cos phi,      y = phi
//   Mollweide             x = c lam cos theta,  y = sqrt2 sin theta,  c = 2 sqrt2 / pi,
//                         2 theta + sin 2 theta = pi sin phi,
//                         dtheta/dphi = pi cos phi / (4 cos^2 theta)
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987),
// pp. 20-26 (distortion) and 249-252 (Mollweide).
//
// --- Projection list ---
// --- Derivatives ---
#include "kernels/tissot.h"

#include "formula/constants.h"
#include "kernels/mollweide.h"

namespace telvar::model {

namespace {

// The runtime's equality of the projection with a name: only a Str can equal a Str, by its bytes.
bool is_named(const V& projection, std::string_view name) {
  return projection.py().is_str() && projection.py().str_view() == name;
}

}  // namespace

// --- Projection list ---

namespace {

PyValue build_tissot_projections() {
  return py_list_new({py_str_new("mercator"), py_str_new("equirectangular"), py_str_new("cylindrical_equal_area"),
                      py_str_new("sinusoidal"), py_str_new("mollweide")});
}

}  // namespace

V orv_tissot_projections() { return V(orv_module_constant<build_tissot_projections>()); }

// --- Derivatives ---

namespace {

// π/2 as the nearest double and the remainder of π/2 beyond it.
constexpr double k_half_pi_high = 1.5707963267948966;
constexpr double k_half_pi_low = 6.123233995736766e-17;

}  // namespace

V orv_tissot_core(const V& projection, const V& phi, const V& lam) {
  if (is_named(projection, "mercator")) return tuple_of(1.0, 0.0, 0.0, 1 / cos(phi));
  if (is_named(projection, "equirectangular")) return tuple_of(1.0, 0.0, 0.0, 1.0);
  if (is_named(projection, "cylindrical_equal_area")) return tuple_of(1.0, 0.0, 0.0, cos(phi));
  if (is_named(projection, "sinusoidal")) {
    const V x_lam = cos(phi);
    const V minus_lam = -lam;
    const V x_phi = minus_lam * sin(phi);
    return tuple_of(x_lam, 0.0, x_phi, 1.0);
  }

  // Mollweide, with the auxiliary angle theta of its forward mapping. The distance from the pole is that of
  // phi as given: pi/2 in two parts, so that phi near the pole keeps its last digits in it.
  const V pi = orv_pi();
  const V colat = (V(k_half_pi_high) - abs(phi)) + V(k_half_pi_low);
  const auto [cos_theta, sin_theta] = orv_mollweide_angle(phi, colat);
  const V dtheta = (pi * cos(phi)) / (4 * pow(cos_theta, 2));
  const V c = (2 * sqrt(2)) / pi;
  const V x_lam = c * cos_theta;
  const V x_phi = (((-c) * lam) * sin_theta) * dtheta;
  const V root2 = sqrt(2);
  const V y_phi = (root2 * cos_theta) * dtheta;
  return tuple_of(x_lam, 0.0, x_phi, y_phi);
}

}  // namespace telvar::model
