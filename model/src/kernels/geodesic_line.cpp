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

// sin φ and cos φ of a latitude in degrees. Near a pole cos φ is small and φ in radians has lost the
// digits that tell it (an error of 1e-16 in φ is all of cos φ at 1e-14 degrees from the pole), so there
// they come from the complement 90 − |φ|, exact in degrees. The pole itself keeps cos(π/2) ≈ 6e-17, whose
// sign and size carry an azimuth through the formulas.
template <class T>
std::array<T, 2> sin_cos_latitude(const T& phi) {
  const T size = abs(phi);
  if (V(45) < size && size < V(90)) {
    const T co = radians(90 - size);
    return {copysign(cos(co), phi), sin(co)};
  }
  const T phi_r = radians(phi);
  return {sin(phi_r), cos(phi_r)};
}

// (sin β, cos β) and h = |((1 − f) sin φ, cos φ)|, the common divisor of the two.
template <class E_, class T>
std::array<T, 3> reduced_latitude_parts(const E_& E, const T& phi) {
  const auto [s, c] = sin_cos_latitude(phi);
  const T f = E["f"];
  const T x = (1 - f) * s;
  const T h = hypot(x, c);
  return {x / h, c / h, h};
}

template <class E_, class T>
std::array<T, 2> reduced_latitude(const E_& E, const T& phi) {
  const auto [sin_beta, cos_beta, h] = reduced_latitude_parts(E, phi);
  return {sin_beta, cos_beta};
}

//   sin α0 = sin α1 cos β1,  cos α0 = |(cos α1, sin α1 sin β1)|,  σ1 = atan2(sin β1, cos α1 cos β1)
template <class E_, class T>
std::array<T, 4> line_constants(const E_& E, const T& sin_beta1, const T& cos_beta1, const T& sa1, const T& ca1) {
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

// tan(β2 − β1) = (1 − f)(tan φ2 − tan φ1)/(1 + (1 − f)² tan φ1 tan φ2) gives
//   sin(β2 − β1) = (1 − f) sin(φ2 − φ1) / (h1 h2),
// with φ2 − φ1 exact in degrees for nearby latitudes, where sin β2 cos β1 − cos β2 sin β1 would keep
// only the digits of the difference.
std::array<V, 3> orv_reduced_latitude_parts(const V& E, const V& phi) { return reduced_latitude_parts(E, phi); }
std::array<VFloat, 3> orv_reduced_latitude_parts(const FloatEllipsoid& E, VFloat phi) {
  return reduced_latitude_parts(E, phi);
}

namespace {
template <class E_, class T>
T reduced_latitude_gap(const E_& E, const T& phi1, const T& phi2, const T& h1, const T& h2) {
  const T f = E["f"];
  return (1 - f) * sin(radians(phi2 - phi1)) / (h1 * h2);
}
}  // namespace

V orv_reduced_latitude_gap(const V& E, const V& phi1, const V& phi2, const V& h1, const V& h2) {
  return reduced_latitude_gap(E, phi1, phi2, h1, h2);
}
VFloat orv_reduced_latitude_gap(const FloatEllipsoid& E, VFloat phi1, VFloat phi2, VFloat h1, VFloat h2) {
  return reduced_latitude_gap(E, phi1, phi2, h1, h2);
}

V orv_geodesic_line_constants(const V& E, const V& sin_beta1, const V& cos_beta1, const V& sin_alpha1,
                              const V& cos_alpha1) {
  const auto [sa0, ca0, sigma1, k2] = line_constants(E, sin_beta1, cos_beta1, sin_alpha1, cos_alpha1);
  return tuple_of(sa0, ca0, sigma1, k2);
}
std::array<VFloat, 4> orv_geodesic_line_constants(const FloatEllipsoid& E, VFloat sin_beta1, VFloat cos_beta1,
                                                  VFloat sin_alpha1, VFloat cos_alpha1) {
  return line_constants(E, sin_beta1, cos_beta1, sin_alpha1, cos_alpha1);
}

V orv_geodesic_line_constants_degrees(const V& E, const V& sin_beta1, const V& cos_beta1, const V& azimuth1) {
  const auto [sa1, ca1] = orv_sin_cos_degrees(azimuth1);
  const auto [sa0, ca0, sigma1, k2] = line_constants(E, sin_beta1, cos_beta1, sa1, ca1);
  return tuple_of(sa0, ca0, sigma1, k2, ca1);
}

std::array<VFloat, 5> orv_geodesic_line_constants_degrees(const FloatEllipsoid& E, VFloat sin_beta1, VFloat cos_beta1,
                                                          VFloat azimuth1) {
  const auto [sa1, ca1] = orv_sin_cos_degrees(azimuth1);
  const auto [sa0, ca0, sigma1, k2] = line_constants(E, sin_beta1, cos_beta1, sa1, ca1);
  return {sa0, ca0, sigma1, k2, ca1};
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
namespace {
template <class T>
T central_angle(const T& lat1, const T& lon1, const T& lat2, const T& lon2) {
  const T phi1 = radians(lat1);
  const T phi2 = radians(lat2);
  const T dlam = radians(lon2 - lon1);
  const T x = cos(phi2) * sin(dlam);
  const T y = cos(phi1) * sin(phi2) - (sin(phi1) * cos(phi2)) * cos(dlam);
  const T z = sin(phi1) * sin(phi2) + (cos(phi1) * cos(phi2)) * cos(dlam);
  return degrees(atan2(hypot(x, y), z));
}
}  // namespace

// Four Floats take the same steps on doubles.
V orv_central_angle(const V& lat1, const V& lon1, const V& lat2, const V& lon2) {
  const auto on_value = [&] { return central_angle(lat1, lon1, lat2, lon2); };
  if (!all_floats({&lat1, &lon1, &lat2, &lon2})) return on_value();
  return with_float_path(
      [&] {
        return V(central_angle(VFloat(lat1.py().as_float()), VFloat(lon1.py().as_float()),
                               VFloat(lat2.py().as_float()), VFloat(lon2.py().as_float()))
                     .value());
      },
      on_value);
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
