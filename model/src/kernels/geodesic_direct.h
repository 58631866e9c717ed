// The geodesic direct problem (the end of a geodesic of given start, azimuth and length) and the
// integrand of the polygon area along one geodesic edge.
#pragma once

#include <array>

#include "formula/float_function.h"
#include "formula/v.h"
#include "kernels/latitudes.h"

namespace telvar::model {

// The Tuple (lat2, lon2, azimuth2) in degrees reached from (lat1, lon1) along azimuth1 (degrees)
// after s metres; lon2 in (−180, 180], azimuth2 the forward azimuth there, in [0, 360).
V orv_geodesic_direct(const V& E, const V& lat1, const V& lon1, const V& azimuth1, const V& s);
// The same along the azimuth of sine and cosine sin_alpha1 and cos_alpha1 (as an inverse problem gives
// them): an azimuth in degrees within 1e-14 of a quarter turn is that turn, and the line leaving a point
// 1e-20 degrees off the equator for a point on it would run along the parallel.
V orv_geodesic_direct_along(const V& E, const V& lat1, const V& lon1, const V& sin_alpha1, const V& cos_alpha1,
                            const V& s);

// The change of geodetic longitude (radians) along the geodesic of constants sa0, k2 from arc σ1
// to arc σ2.
V orv_geodesic_longitude(const V& E, const V& sa0, const V& k2, const V& sigma1, const V& sigma2);

// The longitude ω on the auxiliary sphere from the equator crossing to arc σ (radians), following
// σ across whole turns; 0.0 for every σ when sa0 is 0.
V orv_spherical_longitude(const V& sa0, const V& sigma);

// The function of the arc τ from the start σ1 of the geodesic of constants ca0, sa0 on E (flattening f,
// a2 = a²): (a2/2)·(q(φ(σ1 + τ)) − q(φ(σ1)))·dλ/dσ. Integrated over an edge from τ = 0 it gives the signed
// area between the edge and the parallel of its start. The difference of q is worked out from
// sin β(σ1 + τ) − sin β(σ1) = ca0·(cos σ1 sin τ − 2 sin σ1 sin²(τ/2)), never as a difference of two values
// of q: it keeps its digits on a short edge, where q itself moves by 1e-9 of its size.
V orv_polygon_area_integrand(const V& ca0, const V& sa0, const V& f, const V& a2, const V& E, const V& sigma1);
// Its body, for a caller's double path too: what does not depend on τ worked out once, by make.
//
// With b = sin β, u = 1 − e² cos²β = (1 − e²) + e² b² and sin φ = b/√u, q = b√u + ((1 − e²)/e)·atanh(e b/√u).
// From the start (b1, u1), with Δb = b − b1 and g = e² b1 (b + b1)/(√u + √u1):
//   b√u − b1√u1 = Δb (√u + g),   atanh(e sin φ) − atanh(e sin φ1) = atanh(Δb (√u1 − g)/(√u √u1/e − e b1 b)),
// and cos²β = cos²β1 − Δb (b + b1). Along the line k² sin²σ = e′² sin²β, so (1 − f)√(1 + k² sin²σ) = √u.
struct PolygonAreaRate {
  V delta_sin;       // 2 ca0 cos σ1: Δb = delta_sin·sin(τ/2)cos(τ/2) − delta_versine·sin²(τ/2)
  V delta_versine;   // 2 ca0 sin σ1
  V sin_beta1;       // b1 = ca0 sin σ1
  V cos2_beta1;      // sin²α0 + (ca0 cos σ1)²
  V e2;
  V root_u1;         // √u1
  V e2_sin_beta1;    // e² b1
  V root_u1_per_e;   // √u1/e
  V e_sin_beta1;     // e b1
  V atanh_factor;    // (1 − e²)/e
  V omega_rate;      // (a²/2) sin α0
  V lon_rate;        // (a²/2) f sin α0 (2 − f), of the longitude's correction
  // e2 and e those of the ellipsoid of flattening f; ca0, sa0 and σ1 Vs or, on a caller's double path,
  // VFloats (the same steps, the same values).
  template <class T>
  static PolygonAreaRate make(const T& ca0, const T& sa0, const V& f, const V& a2, const V& e2, const V& e,
                              const T& sigma1) {
    const T sin_sigma1 = sin(sigma1);
    const T cos_sigma1 = cos(sigma1);
    const T sin_beta1 = ca0 * sin_sigma1;
    const T ca0_cos_sigma1 = ca0 * cos_sigma1;
    const T cos2_beta1 = sa0 * sa0 + ca0_cos_sigma1 * ca0_cos_sigma1;
    const T root_u1 = sqrt(1 - e2 * cos2_beta1);
    const V half_a2 = a2 / 2;
    return {value_of(2 * ca0_cos_sigma1),
            value_of(2 * sin_beta1),
            value_of(sin_beta1),
            value_of(cos2_beta1),
            e2,
            value_of(root_u1),
            value_of(e2 * sin_beta1),
            value_of(root_u1 / e),
            value_of(e * sin_beta1),
            (1 - e2) / e,
            value_of(half_a2 * sa0),
            value_of((half_a2 * f) * sa0 * (2 - f))};
  }
  // q(φ(σ1 + τ)) − q(φ(σ1)), with cos²β and √u there.
  template <class X>
  auto steps(const X& tau) const {
    const auto half = tau * 0.5;
    const auto sin_half = sin(half);
    const auto cos_half = cos(half);
    const auto d_sin_beta = delta_sin * (sin_half * cos_half) - delta_versine * (sin_half * sin_half);
    const auto sin_beta = sin_beta1 + d_sin_beta;
    const auto sum = sin_beta + sin_beta1;
    const auto cos2_beta = cos2_beta1 - d_sin_beta * sum;
    const auto root_u = sqrt(1 - e2 * cos2_beta);
    const auto g = e2_sin_beta1 * sum / (root_u + root_u1);
    const auto atanh_part = atanh(d_sin_beta * (root_u1 - g) / (root_u * root_u1_per_e - e_sin_beta1 * sin_beta));
    return std::array{d_sin_beta * (root_u + g) + atanh_factor * atanh_part, cos2_beta, root_u};
  }
  template <class X>
  auto dq(const X& tau) const {
    return steps(tau)[0];
  }
  template <class X>
  auto operator()(const X& tau) const {
    const auto [d_q, cos2_beta, root_u] = steps(tau);
    return d_q * (omega_rate / cos2_beta - lon_rate / (1 + root_u));
  }

 private:
  static V value_of(const V& x) { return x; }
  static V value_of(VFloat x) { return V(x.value()); }
};

// What is left of that integrand once the part (a2/2)·(q_pole − q0)·dω/dσ is taken out, q_pole = q(pole·π/2),
// pole = ±1: −(a2/2)·sa0·(pole·(q_pole·pole − q(φ))/cos²β + f·(q(φ) − q0)·(2 − f)/(1 + (1 − f)√(1 + k2 sin²σ))).
// The part taken out integrates in closed form to (a2/2)·(q_pole − q0)·(ω2 − ω1); the rest stays smooth
// where the edge passes near that pole and dω/dσ = sa0/cos²β peaks within a width of about |sa0|.
V orv_polygon_area_remainder_integrand(const V& ca0, const V& sa0, const V& f, const V& k2, const V& a2, const V& E,
                                       const V& q0, const V& pole);

}  // namespace telvar::model
