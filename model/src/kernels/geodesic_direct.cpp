#include "kernels/geodesic_direct.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <type_traits>

#include "formula/constants.h"
#include "formula/float_function.h"
#include "kernels/ellipsoid.h"
#include "kernels/geodesic_line.h"
#include "kernels/latitudes.h"
#include "kernels/quadrature.h"

namespace telvar::model {

// --- Direct problem ---
// --- Longitude along the line ---
// --- Polygon-area integrand ---
//
// Source: C. F. F. Karney, "Algorithms for geodesics", J. Geodesy 87, 43–55 (2013), section 2:
//   s/b = ∫[σ1, σ] √(1 + k² sin²σ′) dσ′,   λ12 = ω12 − f sin α0 ∫[σ1, σ2] (2 − f)/(1 + (1 − f)√(1 + k² sin²σ′)) dσ′
// with the integrals evaluated by quadrature and the first solved for σ by Newton's method.

// --- Direct problem ---

namespace {
// Newton's method on σ stops after this many steps, or once a step is at most the tolerance
// (radians) times max(1, |σ|).
constexpr int k_direct_newton_steps = 60;
constexpr double k_direct_sigma_tolerance = 1e-15;
// The end's sin σ and longitude are sums whose terms each carry a few units in their last place (the
// arc from Newton's steps, the longitude from a quadrature): a sum within this many units of the
// terms' size cannot be told from zero.
constexpr double k_cancellation_ulps = 16 * 0x1p-52;

// x, the sum of terms of total size `scale`, or 0 where it lies inside the terms' rounding: two points
// symmetric about the equator or about a meridian have their midpoint on it, not 1e-15 degrees off.
template <class T>
T zero_within_rounding(const T& x, const T& scale) {
  return abs(x) <= k_cancellation_ulps * scale ? T(0.0) : x;
}

// The quadratures of the steps below. On the double path each Newton step keeps the distance rate's
// values at its points, and the longitude integral over the same arc (the last step having left σ where
// it was) runs its integrand on those values: the same terms and the same work as from σ.
struct NoKeep {};
V distance_integral(const V& g, const V& a, const V& b, NoKeep&) { return orv_gauss_legendre_integrate(g, a, b); }
VFloat distance_integral(const FloatFunction& g, VFloat a, VFloat b, QuadratureKeep& rates) {
  return orv_gauss_legendre_integrate(g, a, b, rates);
}
V longitude_integral(const V& h, const V& a, const V& b, const NoKeep*) { return orv_gauss_legendre_integrate(h, a, b); }
VFloat longitude_integral(const detail::FloatFunctionOf<GeodesicLongitudeRate>& h, VFloat a, VFloat b,
                          const QuadratureKeep* rates) {
  if (rates) {
    const detail::FloatFunctionOf<GeodesicLongitudeOfRate> of_rate(h.body.of_rate);
    if (const std::optional<VFloat> I = orv_gauss_legendre_integrate_kept(of_rate, *rates, a, b)) return *I;
  }
  return orv_gauss_legendre_integrate(h, a, b);
}
template <class T>
using RatesKeep = std::conditional_t<std::is_same_v<T, VFloat>, QuadratureKeep, NoKeep>;

// The steps of the direct problem and of the longitude along the line, written once for V (E an
// Ellipsoid dict) and for VFloat (E a FloatEllipsoid). `rates` may hold the distance rate's values
// along the geodesic of k2 (see above).
template <class T>
T spherical_longitude(const T& sa0, const T& sigma);
template <class T>
T spherical_longitude(const T& sa0, const T& sin_sigma, const T& cos_sigma, const T& sigma);

template <class E_, class T>
T geodesic_longitude(const E_& E, const T& sa0, const T& k2, const T& sigma1, const T& sigma2) {
  const T f = E["f"];
  const auto h = orv_geodesic_longitude_integrand(f, k2);
  const T I = orv_gauss_legendre_integrate(h, sigma1, sigma2);
  return (spherical_longitude(sa0, sigma2) - spherical_longitude(sa0, sigma1)) - (f * sa0) * I;
}

// The integral of `integral` over [σ1, σ1 + δ] of the Newton steps below, from its quadrature over the
// ends σ1 and σ = σ1 + δ as rounded: scaled by δ over the width σ − σ1 kept, or δ times the rate at σ1
// where σ1 + δ rounds back to σ1.
template <class T, class Integral, class Rate>
T over_arc(const T& sigma1, const T& sigma, const T& delta, const Integral& integral, const Rate& rate) {
  const T kept = sigma - sigma1;
  if (kept == V(0.0)) return delta * rate(sigma1);
  return integral() * (delta / kept);
}

// The constants of the line leaving a point of reduced latitude β1: (sa0, ca0, σ1, k2, cos α1), of its
// azimuth in degrees or of its sine and cosine.
struct AzimuthSinCos {
  V sin_alpha1;
  V cos_alpha1;
};
template <class E_, class T>
auto line_constants(const E_& E, const T& sin_beta1, const T& cos_beta1, const T& azimuth1) {
  return unpack<5>(orv_geodesic_line_constants_degrees(E, sin_beta1, cos_beta1, azimuth1));
}
inline auto line_constants(const V& E, const V& sin_beta1, const V& cos_beta1, const AzimuthSinCos& azimuth1) {
  const auto [sa0, ca0, sigma1, k2] = unpack<4>(
      orv_geodesic_line_constants(E, sin_beta1, cos_beta1, azimuth1.sin_alpha1, azimuth1.cos_alpha1));
  return std::array<V, 5>{sa0, ca0, sigma1, k2, azimuth1.cos_alpha1};
}

template <class E_, class T, class Azimuth>
std::array<T, 3> geodesic_direct(const E_& E, const T& lat1, const T& lon1, const Azimuth& azimuth1, const T& s) {
  const auto [sin_beta1, cos_beta1] = unpack<2>(orv_reduced_latitude(E, lat1));
  const auto [sa0, ca0, sigma1, k2, ca1] = line_constants(E, sin_beta1, cos_beta1, azimuth1);
  const auto g = orv_geodesic_distance_integrand(k2);
  const T t = s / E["b"];
  // Newton's method on the arc δ = σ − σ1 itself, F(δ) = ∫[σ1, σ1 + δ] g − t, F′ = g(σ) ≥ 1; the test
  // follows each update. Near a pole σ1 is close to a quarter turn and σ1 + δ keeps few digits of a
  // short δ, which the point reached and its longitude need whole.
  T delta = t;
  T sigma = sigma1 + delta;
  RatesKeep<T> rates;
  for (int i = 0; i < k_direct_newton_steps; ++i) {
    const T I = over_arc(sigma1, sigma, delta, [&] { return distance_integral(g, sigma1, sigma, rates); }, g);
    const T F = I - t;
    const T step = F / g(sigma);
    delta = delta - step;
    sigma = sigma1 + delta;
    if (abs(step) <= k_direct_sigma_tolerance * max(T(1.0), abs(sigma))) break;
  }
  // (sin σ, cos σ) turned on from those of σ1, sin σ1 ∝ sin β1 and cos σ1 ∝ cos α1 cos β1, by δ: the
  // cosine of the rounded σ near a quarter turn keeps few digits, and ω and the azimuth are angles of it.
  const T cos_sigma1_scaled = ca1 * cos_beta1;
  // Due east or west along the equator both are 0, and σ1 = atan2(0, 0) = 0.
  const T r1 = hypot(sin_beta1, cos_sigma1_scaled);
  const bool on_equator = r1 == V(0.0);
  const T sin_sigma1 = on_equator ? T(0.0) : sin_beta1 / r1;
  const T cos_sigma1 = on_equator ? T(1.0) : cos_sigma1_scaled / r1;
  const T sin_delta = sin(delta);
  const T cos_delta = cos(delta);
  const T turned_from = sin_sigma1 * cos_delta;
  const T turned_by = cos_sigma1 * sin_delta;
  const T sin_sigma2 = zero_within_rounding(turned_from + turned_by, abs(turned_from) + abs(turned_by));
  const T cos_sigma2 = cos_sigma1 * cos_delta - sin_sigma1 * sin_delta;
  const T sin_beta2 = ca0 * sin_sigma2;
  const T cos_beta2 = hypot(sa0, ca0 * cos_sigma2);
  const T f = E["f"];
  const T phi2 = atan2(sin_beta2, (1 - f) * cos_beta2);
  const T lat2 = degrees(phi2);
  const T alpha2 = atan2(sa0, ca0 * cos_sigma2);
  const T omega1 = spherical_longitude(sa0, sin_beta1, cos_sigma1_scaled, sigma1);
  const T omega2 = spherical_longitude(sa0, sin_sigma2, cos_sigma2, sigma);
  const auto h = orv_geodesic_longitude_integrand(f, k2);
  const T I = over_arc(sigma1, sigma, delta, [&] { return longitude_integral(h, sigma1, sigma, &rates); }, h);
  T omega_gap = omega2 - omega1;
  T omega_size = abs(omega1) + abs(omega2);
  // A line that leaves near its node and heads away from it has both ω near a half turn: on a short arc
  // their difference is lost in their rounding (1e-300 degrees of longitude read as 0). There the gap
  // is the angle between the two ends' (sin ω, cos ω) ∝ (sa0 sin σ, cos σ), whose cross term is sin δ.
  if (abs(omega_gap) <= k_cancellation_ulps * omega_size) {
    omega_gap = copysign(1.0, sa0) *
                atan2(abs(sa0) * sin_delta, cos_sigma1 * cos_sigma2 + (sa0 * sa0) * (sin_sigma1 * sin_sigma2));
    omega_size = abs(omega_gap);
  }
  const T dlam = omega_gap - (f * sa0) * I;
  const T lon2 = zero_within_rounding(orv_wrap_longitude(lon1 + degrees(dlam)), abs(lon1) + degrees(omega_size));
  const T azimuth2 = orv_normalize_azimuth(degrees(alpha2));
  return {lat2, lon2, azimuth2};
}

// tan ω = sin α0 tan σ, continued across whole turns: among the values congruent to atan2's
// answer modulo 2π, the one nearest to σ. On a meridian (sa0 = 0) this is the limit of sa0 → 0: ω is a
// whole number of half turns, π from each pole passed to the next, so an arc over a pole lands on the
// opposite meridian.
template <class T>
T spherical_longitude(const T& sa0, const T& sigma) {
  return spherical_longitude(sa0, sin(sigma), cos(sigma), sigma);
}

// The same from a multiple of (sin σ, cos σ), σ only choosing the turn.
template <class T>
T spherical_longitude(const T& sa0, const T& sin_sigma, const T& cos_sigma, const T& sigma) {
  T omega = atan2(abs(sa0) * sin_sigma, cos_sigma);
  const V two_pi = 2 * orv_pi();
  const T k = round((sigma - omega) / two_pi);
  omega = omega + two_pi * k;
  return copysign(1.0, sa0) * omega;
}

}  // namespace

// With E's entries and the inputs all Floats, the steps run on doubles first; the same steps on V give
// the answer where that path is left.
V orv_geodesic_direct(const V& E, const V& lat1, const V& lon1, const V& azimuth1, const V& s) {
  const auto on_value = [&] {
    const auto [lat2, lon2, azimuth2] = geodesic_direct(E, lat1, lon1, azimuth1, s);
    return tuple_of(lat2, lon2, azimuth2);
  };
  const std::optional<FloatEllipsoid> float_E = orv_float_ellipsoid(E);
  if (!float_E || !all_floats({&lat1, &lon1, &azimuth1, &s})) return on_value();
  return with_float_path(
      [&] {
        const auto [lat2, lon2, azimuth2] = geodesic_direct(*float_E, VFloat(lat1.py().as_float()),
                                                            VFloat(lon1.py().as_float()),
                                                            VFloat(azimuth1.py().as_float()), VFloat(s.py().as_float()));
        return tuple_of(V(lat2.value()), V(lon2.value()), V(azimuth2.value()));
      },
      on_value);
}

V orv_geodesic_direct_along(const V& E, const V& lat1, const V& lon1, const V& sin_alpha1, const V& cos_alpha1,
                            const V& s) {
  const auto [lat2, lon2, azimuth2] = geodesic_direct(E, lat1, lon1, AzimuthSinCos{sin_alpha1, cos_alpha1}, s);
  return tuple_of(lat2, lon2, azimuth2);
}

// --- Longitude along the line ---

V orv_geodesic_longitude(const V& E, const V& sa0, const V& k2, const V& sigma1, const V& sigma2) {
  return geodesic_longitude(E, sa0, k2, sigma1, sigma2);
}

V orv_spherical_longitude(const V& sa0, const V& sigma) { return spherical_longitude(sa0, sigma); }

// --- Polygon-area integrand ---
// At arc σ: sin β = cos α0 sin σ, cos²β = sin²α0 + (cos α0 cos σ)², tan φ = sin β / ((1 − f) cos β), so
// sin φ = sin β / √(sin²β + (1 − f)² cos²β) = sin β/√(1 − e² cos²β), all q needs of φ;
// dλ/dσ = sin α0 / cos²β − f sin α0 (2 − f) / (1 + (1 − f)√(1 + k² sin²σ)). The steps are in the header.

V orv_polygon_area_integrand(const V& ca0, const V& sa0, const V& f, const V& a2, const V& E, const V& sigma1) {
  return make_float_function(PolygonAreaRate::make(ca0, sa0, f, a2, E["e2"], E["e"], sigma1));
}

V orv_polygon_area_remainder_integrand(const V& ca0, const V& sa0, const V& f, const V& k2, const V& a2, const V& E,
                                       const V& q0, const V& pole) {
  return make_function([ca0, sa0, f, k2, a2, E, q0, pole](std::span<const PyValue> args) {
    const V sigma = arg(args, 0);
    const V sin_beta = ca0 * sin(sigma);
    const V cos2_beta = sa0 * sa0 + pow(ca0 * cos(sigma), 2);
    const V phi = atan2(sin_beta, (1 - f) * sqrt(cos2_beta));
    const V toward_pole = pole * orv_authalic_q_pole_quotient(E, pole * sin_beta, cos2_beta);
    const V ellipsoidal = f * (orv_authalic_q(E, phi) - q0) * (2 - f) / (1 + (1 - f) * sqrt(1 + k2 * pow(sin(sigma), 2)));
    return -(a2 / 2) * sa0 * (toward_pole + ellipsoidal);
  });
}

}  // namespace telvar::model
