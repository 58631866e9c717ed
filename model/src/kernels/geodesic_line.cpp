#include "kernels/geodesic_line.h"

#include "formula/constants.h"
#include "formula/float_function.h"

namespace telvar::model {

// --- Auxiliary sphere ---
// --- Angles ---
// --- Integrands ---
//
// The geodesic on the ellipsoid maps onto a great circle of the auxiliary sphere of reduced
// latitudes (Bessel). Source: C. F. F. Karney, "Algorithms for geodesics", J. Geodesy 87, 43–55
// (2013), section 2; here the integrals are evaluated by quadrature, not by series.

// --- Auxiliary sphere ---

V orv_reduced_latitude(const V& E, const V& phi) {
  const V phi_r = radians(phi);
  const V f = E["f"];
  const V x = (1 - f) * sin(phi_r);
  const V y = cos(phi_r);
  const V h = hypot(x, y);
  return tuple_of(x / h, y / h);
}

//   sin α0 = sin α1 cos β1,  cos α0 = |(cos α1, sin α1 sin β1)|,  σ1 = atan2(sin β1, cos α1 cos β1)
V orv_geodesic_line_constants(const V& E, const V& sin_beta1, const V& cos_beta1, const V& alpha1) {
  const V sa1 = sin(alpha1);
  const V ca1 = cos(alpha1);
  const V sa0 = sa1 * cos_beta1;
  const V ca0 = hypot(ca1, sa1 * sin_beta1);
  const V sigma1 = atan2(sin_beta1, ca1 * cos_beta1);
  const V k2 = (E["ep2"] * ca0) * ca0;
  return tuple_of(sa0, ca0, sigma1, k2);
}

// --- Angles ---

V orv_normalize_azimuth(const V& x) {
  V a = fmod(x, 360.0);
  if (a < 0) a = a + 360.0;
  // A tiny negative remainder plus 360.0 can round to 360.0 itself.
  if (V(360.0) <= a) a = a - 360.0;
  return a + 0.0;
}

// The atan2 form of the great-circle angle, accurate for near and for nearly antipodal points:
//   x = cos φ2 sin Δλ,  y = cos φ1 sin φ2 − sin φ1 cos φ2 cos Δλ,  z = sin φ1 sin φ2 + cos φ1 cos φ2 cos Δλ
//   d = atan2(√(x² + y²), z)
// Source: the spherical case of T. Vincenty's formulas, Survey Review 23(176), 88–93 (1975).
V orv_central_angle(const V& lat1, const V& lon1, const V& lat2, const V& lon2) {
  const V phi1 = radians(lat1);
  const V phi2 = radians(lat2);
  const V dlam = radians(lon2 - lon1);
  const V x = cos(phi2) * sin(dlam);
  const V y = cos(phi1) * sin(phi2) - (sin(phi1) * cos(phi2)) * cos(dlam);
  const V z = sin(phi1) * sin(phi2) + (cos(phi1) * cos(phi2)) * cos(dlam);
  return degrees(atan2(hypot(x, y), z));
}

// --- Integrands ---

V orv_geodesic_distance_integrand(const V& k2) {
  return make_float_function([k2](const auto& sigma) { return sqrt(1 + k2 * pow(sin(sigma), 2)); });
}

// The quadrature calls it at every node: what does not depend on σ is worked out once.
V orv_geodesic_longitude_integrand(const V& f, const V& k2) {
  const V two_minus_f = 2 - f;
  const V one_minus_f = 1 - f;
  return make_float_function([two_minus_f, one_minus_f, k2](const auto& sigma) {
    const auto root = sqrt(1 + k2 * pow(sin(sigma), 2));
    return two_minus_f / (1 + one_minus_f * root);
  });
}

}  // namespace telvar::model
