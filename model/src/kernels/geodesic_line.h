// Pieces of the geodesic problems on an Ellipsoid dict: the reduced latitude, the constants of a
// geodesic line, the integrands along it, the normalised azimuth and the great-circle central angle.
#pragma once

#include <array>

#include "formula/float_function.h"
#include "formula/v.h"
#include "kernels/ellipsoid.h"

namespace telvar::model {

// (sin β, cos β) of the reduced latitude β of the latitude φ in degrees: tan β = (1 − f) tan φ.
V orv_reduced_latitude(const V& E, const V& phi);
std::array<VFloat, 2> orv_reduced_latitude(const FloatEllipsoid& E, VFloat phi);  // on the double path
// (sin β, cos β, h) with h = |((1 − f) sin φ, cos φ)|, the divisor that made the first two.
std::array<V, 3> orv_reduced_latitude_parts(const V& E, const V& phi);
std::array<VFloat, 3> orv_reduced_latitude_parts(const FloatEllipsoid& E, VFloat phi);
// sin(β2 − β1) of the reduced latitudes of φ1 and φ2 (degrees), h1 and h2 their divisors: to full
// relative precision also where the two are close.
V orv_reduced_latitude_gap(const V& E, const V& phi1, const V& phi2, const V& h1, const V& h2);
VFloat orv_reduced_latitude_gap(const FloatEllipsoid& E, VFloat phi1, VFloat phi2, VFloat h1, VFloat h2);

// (sa0, ca0, σ1, k2) of the geodesic leaving a point of reduced latitude β1 with azimuth α1, given
// by its sine and cosine: the sine and cosine of the azimuth at the equator crossing, the arc from that
// crossing to the point, and k2 = ep2·ca0².
V orv_geodesic_line_constants(const V& E, const V& sin_beta1, const V& cos_beta1, const V& sin_alpha1,
                              const V& cos_alpha1);
std::array<VFloat, 4> orv_geodesic_line_constants(const FloatEllipsoid& E, VFloat sin_beta1, VFloat cos_beta1,
                                                  VFloat sin_alpha1, VFloat cos_alpha1);
// The same of the azimuth in degrees, its sine and cosine exact at the quarter turns, and cos α1 fifth.
V orv_geodesic_line_constants_degrees(const V& E, const V& sin_beta1, const V& cos_beta1, const V& azimuth1);
std::array<VFloat, 5> orv_geodesic_line_constants_degrees(const FloatEllipsoid& E, VFloat sin_beta1, VFloat cos_beta1,
                                                          VFloat azimuth1);

// An angle in degrees brought into [0, 360), as a Float.
V orv_normalize_azimuth(const V& x);
VFloat orv_normalize_azimuth(VFloat x);

// The great-circle angle in degrees, in [0, 180], between two points given in degrees.
V orv_central_angle(const V& lat1, const V& lon1, const V& lat2, const V& lon2);

// Integrands of one argument σ (the arc on the auxiliary sphere), made from fixed values: the
// distance rate ds/dσ in units of b, √(1 + k2 sin²σ), and the longitude integrand
// (2 − f) / (1 + (1 − f)√(1 + k2 sin²σ)). A call without an argument takes None for σ.
V orv_geodesic_distance_integrand(const V& k2);
V orv_geodesic_longitude_integrand(const V& f, const V& k2);

// Their bodies, and the same functions on a caller's stack for its double path.
struct GeodesicDistanceRate {
  V k2;
  template <class X>
  auto operator()(const X& sigma) const {
    return sqrt(1 + k2 * pow(sin(sigma), 2));
  }
};
// The longitude integrand as a function of the distance rate at the same σ; what does not depend on σ
// is worked out once, when the function is made.
struct GeodesicLongitudeOfRate {
  V two_minus_f;
  V one_minus_f;
  template <class X>
  auto operator()(const X& root) const {
    return two_minus_f / (1 + one_minus_f * root);
  }
};
struct GeodesicLongitudeRate {
  GeodesicDistanceRate rate;
  GeodesicLongitudeOfRate of_rate;
  template <class X>
  auto operator()(const X& sigma) const {
    return of_rate(rate(sigma));
  }
};
detail::FloatFunctionOf<GeodesicDistanceRate> orv_geodesic_distance_integrand(VFloat k2);
detail::FloatFunctionOf<GeodesicLongitudeRate> orv_geodesic_longitude_integrand(VFloat f, VFloat k2);

}  // namespace telvar::model
