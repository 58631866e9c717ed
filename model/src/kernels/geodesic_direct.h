// The geodesic direct problem (the end of a geodesic of given start, azimuth and length) and the
// integrand of the polygon area along one geodesic edge.
#pragma once

#include "formula/float_function.h"
#include "formula/v.h"
#include "kernels/latitudes.h"

namespace telvar::model {

// The Tuple (lat2, lon2, azimuth2) in degrees reached from (lat1, lon1) along azimuth1 (degrees)
// after s metres; lon2 in (−180, 180], azimuth2 the forward azimuth there, in [0, 360).
V orv_geodesic_direct(const V& E, const V& lat1, const V& lon1, const V& azimuth1, const V& s);

// The change of geodetic longitude (radians) along the geodesic of constants sa0, k2 from arc σ1
// to arc σ2.
V orv_geodesic_longitude(const V& E, const V& sa0, const V& k2, const V& sigma1, const V& sigma2);

// The longitude ω on the auxiliary sphere from the equator crossing to arc σ (radians), following
// σ across whole turns; 0.0 for every σ when sa0 is 0.
V orv_spherical_longitude(const V& sa0, const V& sigma);

// The function of the arc τ from the start σ1 of the geodesic of constants ca0, sa0, k2 on E (flattening
// f, a2 = a²): (a2/2)·(q(φ(σ1 + τ)) − q(φ(σ1)))·dλ/dσ. Integrated over an edge from τ = 0 it gives the
// signed area between the edge and the parallel of its start. The difference of q is worked out from
// sin β(σ1 + τ) − sin β(σ1) = ca0·(cos σ1 sin τ − 2 sin σ1 sin²(τ/2)), never as a difference of two
// values of q: it keeps its digits on a short edge, where q itself moves by 1e-9 of its size.
V orv_polygon_area_integrand(const V& ca0, const V& sa0, const V& f, const V& k2, const V& a2, const V& E,
                             const V& sigma1);
// Its body, for a caller's double path too: what does not depend on τ worked out once, by make.
struct PolygonAreaRate {
  V ca0;
  V sa0;
  V k2;
  V sa0_squared;       // sin²α0
  V one_minus_f;       // 1 − f
  V lon_factor;        // f sin α0 (2 − f), of the longitude's correction
  V half_a2_per_e;     // (a²/2)(1 − e²)/e
  V e2;
  V e;
  V sin_sigma1;
  V cos_sigma1;
  V sin_beta1;         // ca0 sin σ1
  V root_u1;           // √(1 − e² cos²β1)
  V e2_sin_phi1;       // e² sin φ1, φ1 = φ(σ1)
  V first_factor;      // 1/(1 − e² sin²φ1), of q's rational part
  // e2 and e those of the ellipsoid of flattening f.
  static PolygonAreaRate make(const V& ca0, const V& sa0, const V& f, const V& k2, const V& a2, const V& e2, const V& e,
                              const V& sigma1);
  // With u = 1 − e² cos²β = (1 − e²) + e² sin²β and sin φ = sin β/√u:
  //   sin φ − sin φ1 = Δ(sin β)·(√u1 − e² sin β1 (sin β + sin β1)/(√u + √u1))/(√u √u1),
  // and of s = sin φ, q(s) = (1 − e²)(s/(1 − e²s²) + atanh(e s)/e) moves by
  //   (1 − e²)(Δs (1 + e²s1s)/((1 − e²s1²)(1 − e²s²)) + atanh(e Δs/(1 − e²s1s))/e).
  template <class X>
  auto operator()(const X& tau) const {
    const auto half = tau / 2;
    const auto sin_half = sin(half);
    const auto cos_half = cos(half);
    const auto sin_tau = 2 * sin_half * cos_half;
    const auto versine = 2 * sin_half * sin_half;  // 1 − cos τ
    const auto d_sin_sigma = cos_sigma1 * sin_tau - sin_sigma1 * versine;
    const auto sin_sigma = sin_sigma1 + d_sin_sigma;
    const auto ca0_cos_sigma = ca0 * (cos_sigma1 - (sin_sigma1 * sin_tau + cos_sigma1 * versine));
    const auto d_sin_beta = ca0 * d_sin_sigma;
    const auto sin_beta = sin_beta1 + d_sin_beta;
    const auto cos2_beta = sa0_squared + ca0_cos_sigma * ca0_cos_sigma;
    const auto root_u = sqrt(1 - e2 * cos2_beta);
    const auto sin_phi = sin_beta / root_u;
    const auto d_sin_phi =
        d_sin_beta * (root_u1 - e2 * sin_beta1 * (sin_beta + sin_beta1) / (root_u + root_u1)) / (root_u * root_u1);
    const auto e_d_sin_phi = e * d_sin_phi;
    const auto cross = 1 - e2_sin_phi1 * sin_phi;  // 1 − e² s1 s
    const auto d_q_times_e = e_d_sin_phi * (2 - cross) * first_factor / (1 - e2 * sin_phi * sin_phi) +
                             atanh(e_d_sin_phi / cross);
    const auto domega = sa0 / cos2_beta;
    const auto dlam = domega - lon_factor / (1 + one_minus_f * sqrt(1 + k2 * (sin_sigma * sin_sigma)));
    return half_a2_per_e * d_q_times_e * dlam;
  }
};

// What is left of that integrand once the part (a2/2)·(q_pole − q0)·dω/dσ is taken out, q_pole = q(pole·π/2),
// pole = ±1: −(a2/2)·sa0·(pole·(q_pole·pole − q(φ))/cos²β + f·(q(φ) − q0)·(2 − f)/(1 + (1 − f)√(1 + k2 sin²σ))).
// The part taken out integrates in closed form to (a2/2)·(q_pole − q0)·(ω2 − ω1); the rest stays smooth
// where the edge passes near that pole and dω/dσ = sa0/cos²β peaks within a width of about |sa0|.
V orv_polygon_area_remainder_integrand(const V& ca0, const V& sa0, const V& f, const V& k2, const V& a2, const V& E,
                                       const V& q0, const V& pole);

}  // namespace telvar::model
