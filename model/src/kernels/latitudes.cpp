#include "kernels/latitudes.h"

#include "formula/constants.h"

namespace telvar::model {

// Conformal latitude from the geodetic one, in tangents (no loss near the poles):
//   σ = sinh(e·atanh(e τ / √(1 + τ²))),  τ′ = τ √(1 + σ²) − σ √(1 + τ²)
// Source: C. F. F. Karney, "Transverse Mercator with an accuracy of a few nanometers",
// J. Geodesy 85, 475–485 (2011), eqs. (7)–(9).
V orv_conformal_tau(const V& E, const V& tau) {
  const V e = E["e"];
  const V sigma = sinh(e * atanh((e * tau) / sqrt(1 + tau * tau)));
  return tau * sqrt(1 + sigma * sigma) - sigma * sqrt(1 + tau * tau);
}

// Newton's method on τ′(τ) as in Karney (2011), with
//   dτ′/dτ = (1 − e²) √(1 + τ²) √(1 + τ′²) / (1 + (1 − e²) τ²),
// from the start τ′/(1 − e²); the test follows each correction.
namespace {
// At most this many corrections; done once one is at most the tolerance times max(1, |τ|).
constexpr int k_tau_newton_steps = 50;
constexpr double k_tau_tolerance = 1e-15;
}  // namespace

V orv_tau_from_conformal_tau(const V& E, const V& tau_prime) {
  const V e2 = E["e2"];
  V tau = tau_prime / (1 - e2);
  for (int i = 0; i < k_tau_newton_steps; ++i) {
    const V tau_i = orv_conformal_tau(E, tau);
    const V delta = ((tau_prime - tau_i) / sqrt(1 + tau_i * tau_i)) * (1 + ((1 - e2) * tau) * tau) /
                    ((1 - e2) * sqrt(1 + tau * tau));
    tau = tau + delta;
    if (abs(delta) <= k_tau_tolerance * max(V(1.0), abs(tau))) break;
  }
  return tau;
}

V orv_isometric_latitude(const V& E, const V& phi) {
  return asinh(tan(phi)) - E["e"] * atanh(E["e"] * sin(phi));
}

// With asinh a − asinh b = asinh(a√(1 + b²) − b√(1 + a²)) on a = tan φ2, b = tan φ1 and
// atanh a − atanh b = atanh((a − b)/(1 − ab)) on e sin φ:
//   Δψ = asinh((s2 − s1)/(cos φ1 cos φ2)) − e atanh(e (s2 − s1)/(1 − e² s1 s2)),
// s2 − s1 = 2 cos((φ1 + φ2)/2) sin((φ2 − φ1)/2), and φ2 − φ1 from the difference of the degrees.
V orv_isometric_latitude_between(const V& E, const V& lat1, const V& lat2) {
  const V e = E["e"];
  const V phi1 = radians(lat1);
  const V phi2 = radians(lat2);
  const V d = radians(lat2 - lat1);
  const V s1 = sin(phi1);
  const V s2 = sin(phi2);
  const V ds = (2 * cos((phi1 + phi2) / 2)) * sin(d / 2);
  return asinh(ds / (cos(phi1) * cos(phi2))) - e * atanh((e * ds) / (1 - (E["e2"] * s1) * s2));
}

// The authalic function of the equal-area projections; the authalic latitude is asin(q/q_p).
// Source: J. P. Snyder, Map Projections: A Working Manual, USGS PP 1395 (1987), eq. (3-12).
V orv_authalic_q(const V& E, const V& phi) {
  const V e2 = E["e2"];
  return orv_authalic_q_of_sin(e2, E["e"], 1 - e2, sin(phi));
}

// With s = sin φ, the two parts of q differ by
//   s2/(1 − e²s2²) − s1/(1 − e²s1²) = (s2 − s1)(1 + e²s1s2)/((1 − e²s1²)(1 − e²s2²)),
//   atanh(e s2) − atanh(e s1) = atanh(e(s2 − s1)/(1 − e²s1s2)),
// and s2 − s1 = 2 cos((φ1 + φ2)/2) sin((φ2 − φ1)/2), the cosine from the complement next to a pole.
// There the mean's complement is the mean of the two complements, each exact: the mean itself, rounded
// to a double next to 90, keeps few digits of its distance from it (1e-13 degrees from a pole, 14 %).
V orv_authalic_q_between(const V& E, const V& lat1, const V& lat2) {
  const V e2 = E["e2"];
  const V e = E["e"];
  const V s1 = sin(radians(lat1));
  const V s2 = sin(radians(lat2));
  const V mid = (lat1 + lat2) / 2;
  V cos_mid;
  if (V(45) < mid)
    cos_mid = sin(radians(((90 - lat1) + (90 - lat2)) / 2));
  else if (mid < V(-45))
    cos_mid = sin(radians(((90 + lat1) + (90 + lat2)) / 2));
  else
    cos_mid = cos(radians(mid));
  const V ds = (2 * cos_mid) * sin(radians(lat2 - lat1) / 2);
  const V first = ds * (1 + (e2 * s1) * s2) / ((1 - (e2 * s1) * s1) * (1 - (e2 * s2) * s2));
  const V second = atanh((e * ds) / (1 - (e2 * s1) * s2)) / e;
  return (1 - e2) * (first + second);
}

// With u = 1 − e² cos²β, sin φ′ = t sin β/√u and 1 − sin φ′ = (1 − e²) cos²β/(u (1 + sin φ′)); the two
// parts of q(π/2) − q(s) are
//   1/(1 − e²) − s/(1 − e²s²) = (1 − s)(1 + e²s)/((1 − e²)(1 − e²s²)),
//   atanh(e) − atanh(e s) = atanh(x),  x = e(1 − s)/(1 − e²s),
// each a multiple of 1 − s, hence of cos²β; atanh(x)/x is 1 + x²/3 + … and is taken as 1 at x = 0.
V orv_authalic_q_pole_quotient(const V& E, const V& t_sin_beta, const V& cos2_beta) {
  const V e2 = E["e2"];
  const V e = E["e"];
  const V u = 1 - e2 * cos2_beta;
  const V s = t_sin_beta / sqrt(u);
  const V per_cos2 = (1 - e2) / (u * (1 + s));  // (1 − s)/cos²β
  const V x = e * (per_cos2 * cos2_beta) / (1 - e2 * s);
  const V atanh_ratio = x == V(0) ? V(1.0) : atanh(x) / x;
  return per_cos2 * ((1 + e2 * s) / (1 - (e2 * s) * s) + (1 - e2) / (1 - e2 * s) * atanh_ratio);
}

}  // namespace telvar::model
