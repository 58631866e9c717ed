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

namespace {

template <class E_, class T>
std::array<T, 2> reduced_latitude(const E_& E, const T& phi) {
  const T phi_r = radians(phi);
  const T f = E["f"];
  const T x = (1 - f) * sin(phi_r);
  const T y = cos(phi_r);
  const T h = hypot(x, y);
  return {x / h, y / h};
}

//   sin α0 = sin α1 cos β1,  cos α0 = |(cos α1, sin α1 sin β1)|,  σ1 = atan2(sin β1, cos α1 cos β1)
template <class E_, class T>
std::array<T, 4> line_constants(const E_& E, const T& sin_beta1, const T& cos_beta1, const T& alpha1) {
  const T sa1 = sin(alpha1);
  const T ca1 = cos(alpha1);
  const T sa0 = sa1 * cos_beta1;
  const T ca0 = hypot(ca1, sa1 * sin_beta1);
  const T sigma1 = atan2(sin_beta1, ca1 * cos_beta1);
  const T k2 = (E["ep2"] * ca0) * ca0;
  return {sa0, ca0, sigma1, k2};
}

}  // namespace

V orv_reduced_latitude(const V& E, const V& phi) {
  const auto [s, c] = reduced_latitude(E, phi);
  return tuple_of(s, c);
}

std::array<VFloat, 2> orv_reduced_latitude(const FloatEllipsoid& E, VFloat phi) { return reduced_latitude(E, phi); }

V orv_geodesic_line_constants(const V& E, const V& sin_beta1, const V& cos_beta1, const V& alpha1) {
  const auto [sa0, ca0, sigma1, k2] = line_constants(E, sin_beta1, cos_beta1, alpha1);
  return tuple_of(sa0, ca0, sigma1, k2);
}

std::array<VFloat, 4> orv_geodesic_line_constants(const FloatEllipsoid& E, VFloat sin_beta1, VFloat cos_beta1,
                                                  VFloat alpha1) {
  return line_constants(E, sin_beta1, cos_beta1, alpha1);
}

// --- Angles ---

namespace {
template <class T>
T normalize_azimuth(const T& x) {
  T a = fmod(x, 360.0);
  if (a < 0) a = a + 360.0;
  // A tiny negative remainder plus 360.0 can round to 360.0 itself.
  if (V(360.0) <= a) a = a - 360.0;
  return a + 0.0;
}
}  // namespace

V orv_normalize_azimuth(const V& x) { return normalize_azimuth(x); }
VFloat orv_normalize_azimuth(VFloat x) { return normalize_azimuth(x); }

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

V orv_geodesic_distance_integrand(const V& k2) { return make_float_function(GeodesicDistanceRate{k2}); }

detail::FloatFunctionOf<GeodesicDistanceRate> orv_geodesic_distance_integrand(VFloat k2) {
  return detail::FloatFunctionOf<GeodesicDistanceRate>(GeodesicDistanceRate{V(k2.value())});
}

namespace {
template <class T>
std::array<T, 2> longitude_rate_constants(const T& f) {
  return {2 - f, 1 - f};
}
}  // namespace

V orv_geodesic_longitude_integrand(const V& f, const V& k2) {
  const auto [two_minus_f, one_minus_f] = longitude_rate_constants(f);
  return make_float_function(GeodesicLongitudeRate{{k2}, {two_minus_f, one_minus_f}});
}

detail::FloatFunctionOf<GeodesicLongitudeRate> orv_geodesic_longitude_integrand(VFloat f, VFloat k2) {
  const auto [two_minus_f, one_minus_f] = longitude_rate_constants(f);
  return detail::FloatFunctionOf<GeodesicLongitudeRate>(
      GeodesicLongitudeRate{{V(k2.value())}, {V(two_minus_f.value()), V(one_minus_f.value())}});
}

}  // namespace telvar::model
