// Auxiliary latitudes on an Ellipsoid dict (keys e and e2 read on every call): the conformal
// latitude through its tangent, the isometric latitude and the authalic function q.
#pragma once

#include "formula/float_function.h"
#include "formula/v.h"

namespace telvar::model {

// τ′ = tan χ of the conformal latitude χ, from τ = tan φ.
V orv_conformal_tau(const V& E, const V& tau);
// τ with orv_conformal_tau(τ) = τ′ (Newton's method; the last iterate after 50).
V orv_tau_from_conformal_tau(const V& E, const V& tau_prime);
// ψ(φ) = asinh(tan φ) − e·atanh(e sin φ), φ in radians.
V orv_isometric_latitude(const V& E, const V& phi);
// ψ(φ2) − ψ(φ1) between the latitudes lat1 and lat2 in degrees (away from the poles), in a form with no
// difference of two near numbers.
V orv_isometric_latitude_between(const V& E, const V& lat1, const V& lat2);
// q(φ) = (1 − e²)·(s/(1 − e²s²) + atanh(e s)/e), s = sin φ, φ in radians.
V orv_authalic_q(const V& E, const V& phi);
// The same of s = sin φ, with e², e and 1 − e² as given; s a V or, on a caller's double path, a VFloat.
template <class T>
T orv_authalic_q_of_sin(const V& e2, const V& e, const V& one_minus_e2, const T& s) {
  return one_minus_e2 * (s / (1 - (e2 * s) * s) + atanh(e * s) / e);
}
// q(φ2) − q(φ1) between the latitudes lat1 and lat2 in degrees, in a form with no difference of two near
// numbers, so that it keeps its digits for close latitudes and next to a pole.
V orv_authalic_q_between(const V& E, const V& lat1, const V& lat2);
// (q(π/2) − q(φ′))/cos²β, without the cancellation of the difference near the pole: φ′ the latitude with
// sin φ′ = t·sin φ, for a point of reduced latitude β given by t·sin β and cos²β, t = ±1 choosing the
// pole. A smooth function of the point, finite at the pole.
V orv_authalic_q_pole_quotient(const V& E, const V& t_sin_beta, const V& cos2_beta);

}  // namespace telvar::model
