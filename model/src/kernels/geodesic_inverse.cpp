#include "kernels/geodesic_inverse.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "formula/constants.h"
#include "kernels/geodesic_line.h"
#include "kernels/quadrature.h"
#include "formula/validators.h"

namespace telvar::model {

namespace {
// The endpoints' central angle in degrees is at most this (the iteration on ω converges slowly towards
// antipodes).
constexpr int k_max_separation_deg = 150;
// The iteration on ω: at most this many passes, done once ω changes by at most the tolerance (radians).
constexpr int k_inverse_omega_passes = 300;
constexpr double k_inverse_omega_tolerance = 1e-15;
// Below this arc (radians, about 6 km) the tolerance shrinks with the arc: the azimuth of a short line is
// the angle of ω against the arc, so ω must keep as many digits as the line is short.
constexpr double k_inverse_short_arc = 1e-3;
// Below this ω (radians) the tolerance shrinks with ω, but not below this many of its last places.
constexpr double k_inverse_small_omega = 1e-3;
constexpr double k_inverse_omega_ulps = 4 * 2.220446049250313e-16;
// Steps shrinking by at most this ratio are extrapolated to their limit; a larger ratio is no steady shrinking.
constexpr double k_inverse_extrapolated_ratio = 0.25;
}  // namespace

void orv_check_geodesic_endpoints(const V& lat1, const V& lon1, const V& lat2, const V& lon2) {
  orv_check_latitude("lat1", lat1, false);
  orv_check_latitude("lat2", lat2, false);
  orv_check_longitude("lon1", lon1);
  orv_check_longitude("lon2", lon2);
  // Distinct by their coordinates, not by a central angle that rounds to 0 for points 1e-15 degrees
  // apart: the inverse keeps the digits of so short a line (its y is formed from sin(β2 − β1)).
  orv_require(lat1 != lat2 || orv_wrap_longitude(lon2 - lon1) != V(0.0), "the two points must be distinct");
  const V d = orv_central_angle(lat1, lon1, lat2, lon2);
  orv_require(d <= k_max_separation_deg, "the points must be at most 150 degrees apart (the iteration converges slowly towards antipodes)");
}

// On the auxiliary sphere the longitude ω and the geodetic longitude difference L are related by
//   L = ω − f sin α0 ∫[σ1, σ1+σ] (2 − f) / (1 + (1 − f)√(1 + k² sin²σ′)) dσ′,
// iterated as ω ← L + f sin α0 I(ω) until the change is at most 1e-15 rad; then
//   s = b ∫[σ1, σ1+σ] √(1 + k² sin²σ′) dσ′.
// Source: C. F. F. Karney, "Algorithms for geodesics", J. Geodesy 87, 43–55 (2013), section 2;
// the fixed-point iteration on ω is the one of T. Vincenty, Survey Review 23(176) (1975).
namespace {

// The points a panel of the quadratures needs over an arc σ, with fewer_points; else 16. The longitude
// and distance integrands are analytic where |k sin σ| < 1, |Im σ| < acosh(1/k): there 1 + k² sin²σ
// keeps to the disc of radius 1 about 1, its square root to the right half-plane. k² = ep2·ca0² ≤ ep2.
template <class E_, class T>
int inverse_points(const E_& E, const T& sigma, bool fewer_points) {
  if (!fewer_points) return 16;
  const double ep2 = to_f64(E["ep2"]);
  const double r = to_f64(sigma) / orv_gauss_legendre_panels(to_f64(sigma)) / 2;
  if (!(ep2 > 0.0) || r == 0.0) return 16;
  return orv_gauss_legendre_points(orv_ellipse_size_off_line(std::acosh(1 / std::sqrt(ep2)), r));
}

// The steps of the inverse, written once for V (E an Ellipsoid dict) and for VFloat (E a
// FloatEllipsoid).
template <class E_, class T>
GeodesicInverseParts<T> geodesic_inverse(const E_& E, const T& lat1, const T& lon1, const T& lat2, const T& lon2,
                                         bool fewer_points) {
  const T L_degrees = orv_wrap_longitude(lon2 - lon1);
  const T L = radians(L_degrees);
  // ω starts at L and stays there on a meridian; its sine and cosine there come from the degrees, exact at
  // a half turn (sin π is 1.2e-16, which turned a line over a pole 9e-15 degrees off north).
  const auto [sin_L, cos_L] = orv_sin_cos_degrees(L_degrees);
  const auto at_L = [&](const T& omega) {
    if constexpr (std::is_same_v<T, VFloat>)
      return omega.value() == L.value();
    else
      return omega == L;
  };
  const auto [sin_beta1, cos_beta1, h1] = orv_reduced_latitude_parts(E, lat1);
  const auto [sin_beta2, cos_beta2, h2] = orv_reduced_latitude_parts(E, lat2);
  const T f = E["f"];
  const T beta_gap = orv_reduced_latitude_gap(E, lat1, lat2, h1, h2);  // sin(β2 − β1)

  T sl(0.0), cl(0.0), one_minus_cl(0.0), x(0.0), y(0.0), sin_sigma(0.0), cos_sigma(0.0), sigma(0.0), alpha1(0.0),
      sa0(0.0), ca0(0.0), sigma1(0.0), k2(0.0), sin_alpha1(0.0), cos_alpha1(0.0);
  // One evaluation on the sphere for the current ω; the distinctness test and the azimuth are asked for
  // by the last one only (the passes of the iteration need neither).
  auto evaluate = [&](const T& omega, bool last) {
    const bool exact = at_L(omega);
    sl = exact ? sin_L : sin(omega);
    cl = exact ? cos_L : cos(omega);
    // 1 − cos ω without its cancellation for small ω.
    one_minus_cl = V(0.0) <= cl ? sl * sl / (V(1.0) + cl) : V(1.0) - cl;
    x = cos_beta2 * sl;
    // cos β1 sin β2 − sin β1 cos β2 cos ω, from its two parts: for nearby points both terms are close.
    y = beta_gap + (sin_beta1 * cos_beta2) * one_minus_cl;
    sin_sigma = hypot(x, y);
    cos_sigma = sin_beta1 * sin_beta2 + (cos_beta1 * cos_beta2) * cl;
    sigma = atan2(sin_sigma, cos_sigma);
    if (!last) orv_require(V(0) < sin_sigma, "the two points must be distinct");
    if (last) {
      alpha1 = atan2(x, y);
      sin_alpha1 = x / sin_sigma;
      cos_alpha1 = y / sin_sigma;
    }
    // The azimuth's sine and cosine from x and y themselves, not from the rounded angle: due north,
    // south, east or west they are 0 exactly (sin π is 1.2e-16), so a line along a meridian or the
    // equator stays on it and a ring along one encloses no area at all.
    const T& r = sin_sigma;  // hypot(x, y)
    auto [a0, c0, s1, kk] = unpack<4>(orv_geodesic_line_constants(E, sin_beta1, cos_beta1, x / r, y / r));
    sa0 = a0;
    ca0 = c0;
    sigma1 = s1;
    k2 = kk;
  };

  T omega = L;
  T last_step(0.0);
  bool extrapolate = false;
  bool converged = false;
  for (int i = 0; i < k_inverse_omega_passes; ++i) {
    evaluate(omega, false);
    const auto h = orv_geodesic_longitude_integrand(f, k2);
    const T I = orv_gauss_legendre_integrate_width(h, sigma1, sigma, inverse_points(E, sigma, fewer_points));
    T omega_next = L + (f * sa0) * I;
    const double arc = to_f64(sigma);
    double tolerance =
        arc < k_inverse_short_arc ? k_inverse_omega_tolerance * (arc / k_inverse_short_arc) : k_inverse_omega_tolerance;
    // Where ω itself is small (points on nearly one meridian) the tolerance shrinks with it too, down to
    // a few units in its last place: the first pass stands within f of ω, which a fixed bound would
    // keep, 1e-5 of the longitude of the line's midpoint and of a thin sliver's area.
    const double size = std::fabs(to_f64(omega_next));
    if (size < k_inverse_small_omega)
      tolerance = std::max(tolerance * (size / k_inverse_small_omega), k_inverse_omega_ulps * size);
    const T step = omega_next - omega;
    const bool done = abs(step) <= V(tolerance);
    if (done) {
      omega = omega_next;
      converged = true;
      break;
    }
    // The steps shrink by a nearly constant ratio ρ (about f): the fixed point lies a further ρ/(1 − ρ)
    // of the step on. The jump is taken from two plain passes, then two more plain passes measure ρ
    // again; only a plain pass's step ends the iteration.
    if (extrapolate) {
      const T ratio = step / last_step;
      if (abs(ratio) < V(k_inverse_extrapolated_ratio)) omega_next = omega_next + step * (ratio / (1 - ratio));
    }
    extrapolate = !extrapolate;
    last_step = step;
    omega = omega_next;
  }
  if (!converged) raise(py_value_error("the geodesic iteration did not converge (points nearly antipodal)"));

  evaluate(omega, true);
  const T b = E["b"];
  const auto g = orv_geodesic_distance_integrand(k2);
  const T s = b * orv_gauss_legendre_integrate_width(g, sigma1, sigma, inverse_points(E, sigma, fewer_points));
  // −sin β1 cos β2 + cos β1 sin β2 cos ω, from its two parts as y above.
  const T alpha2 = atan2(cos_beta1 * sl, beta_gap - (cos_beta1 * sin_beta2) * one_minus_cl);
  const T az1 = orv_normalize_azimuth(degrees(alpha1));
  const T az2 = orv_normalize_azimuth(degrees(alpha2));
  return {s, az1, az2, sa0, ca0, sigma1, k2, sigma, sin_alpha1, cos_alpha1};
}

}  // namespace

V orv_geodesic_inverse(const V& E, const V& lat1, const V& lon1, const V& lat2, const V& lon2) {
  return orv_geodesic_inverse(E, lat1, lon1, lat2, lon2, false);
}

V orv_geodesic_inverse(const V& E, const V& lat1, const V& lon1, const V& lat2, const V& lon2, bool fewer_points) {
  const GeodesicInverseParts<V> p = geodesic_inverse(E, lat1, lon1, lat2, lon2, fewer_points);
  return dict_of({{"s", p.s}, {"az1", p.az1}, {"az2", p.az2}, {"sa0", p.sa0}, {"ca0", p.ca0}, {"s1", p.sigma1},
                  {"k2", p.k2}, {"sig", p.sigma}});
}

GeodesicInverseParts<V> orv_geodesic_inverse_parts(const V& E, const V& lat1, const V& lon1, const V& lat2,
                                                   const V& lon2) {
  return geodesic_inverse(E, lat1, lon1, lat2, lon2, false);
}

GeodesicInverseParts<VFloat> orv_geodesic_inverse(const FloatEllipsoid& E, VFloat lat1, VFloat lon1, VFloat lat2,
                                                  VFloat lon2, bool fewer_points) {
  return geodesic_inverse(E, lat1, lon1, lat2, lon2, fewer_points);
}

}  // namespace telvar::model
