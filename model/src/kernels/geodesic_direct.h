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

// The function of σ (a2/2)·(q(φ(σ)) − q0)·dλ/dσ along the geodesic of constants ca0, sa0, k2 on E
// (flattening f, a2 = a²): integrated over an edge it gives the signed area between the edge and
// the parallel whose authalic function is q0.
V orv_polygon_area_integrand(const V& ca0, const V& sa0, const V& f, const V& k2, const V& a2, const V& E,
                             const V& q0);
// Its body, for a caller's double path too: what does not depend on σ worked out once, by make.
struct PolygonAreaRate {
  V ca0;
  V sa0;
  V k2;
  V sa0_squared;       // sin²α0
  V one_minus_f;       // 1 − f
  V one_minus_f_squared;
  V lon_factor;        // f sin α0 (2 − f), of the longitude's correction
  V half_a2;           // a²/2
  V e2;
  V e;
  V one_minus_e2;
  V q0;
  // e2 and e those of the ellipsoid of flattening f.
  static PolygonAreaRate make(const V& ca0, const V& sa0, const V& f, const V& k2, const V& a2, const V& e2, const V& e,
                              const V& q0);
  template <class X>
  auto operator()(const X& sigma) const {
    const auto sin_sigma = sin(sigma);
    const auto sin_beta = ca0 * sin_sigma;
    const auto ca0_cos_sigma = ca0 * cos(sigma);
    const auto cos2_beta = sa0_squared + ca0_cos_sigma * ca0_cos_sigma;
    // sin φ of tan φ = sin β / ((1 − f) cos β), without the angle.
    const auto sin_phi = sin_beta / sqrt(sin_beta * sin_beta + one_minus_f_squared * cos2_beta);
    const auto domega = sa0 / cos2_beta;
    const auto dlam = domega - lon_factor / (1 + one_minus_f * sqrt(1 + k2 * (sin_sigma * sin_sigma)));
    return half_a2 * (orv_authalic_q_of_sin(e2, e, one_minus_e2, sin_phi) - q0) * dlam;
  }
};

// What is left of that integrand once the part (a2/2)·(q_pole − q0)·dω/dσ is taken out, q_pole = q(pole·π/2),
// pole = ±1: −(a2/2)·sa0·(pole·(q_pole·pole − q(φ))/cos²β + f·(q(φ) − q0)·(2 − f)/(1 + (1 − f)√(1 + k2 sin²σ))).
// The part taken out integrates in closed form to (a2/2)·(q_pole − q0)·(ω2 − ω1); the rest stays smooth
// where the edge passes near that pole and dω/dσ = sa0/cos²β peaks within a width of about |sa0|.
V orv_polygon_area_remainder_integrand(const V& ca0, const V& sa0, const V& f, const V& k2, const V& a2, const V& E,
                                       const V& q0, const V& pole);

}  // namespace telvar::model
