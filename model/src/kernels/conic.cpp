// Cone constants of the Albers equal-area and Lambert conformal conic projections on the ellipsoid,
// from the standard parallels phi1 and phi2 (Snyder's m, q and psi = ln t^-1):
//   Albers:  n = (m1^2 - m2^2) / (q2 - q1),              C = m1^2 + n q1,  rho = a sqrt(C - n q) / n
//   Lambert: n = (ln m1 - ln m2) / (psi2 - psi1),        F = m1 e^(n psi1) / n,  rho = a F e^(-n psi)
// and n = sin phi1 for the tangent cone (phi1 = phi2).
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987),
// chapters 14 (Albers) and 15 (Lambert conformal conic), with the isometric latitude in place of ln t.
// The differences of n are formed as divided differences that keep their digits as the parallels meet
// (or as they become symmetric about the equator), with Δ = phi2 - phi1, Σ = phi1 + phi2 taken from the
// latitudes in degrees, s = sin phi, c = cos phi, W² = 1 - e² s² and D = s2 - s1 = 2 cos(Σ/2) sin(Δ/2):
//   ln m1 - ln m2 = log1p(2 sin(Σ/2) sin(Δ/2) / c2) - log1p(e² sin Σ sin Δ / W2²) / 2
//   psi2 - psi1   = asinh(D / (c1 c2)) - e atanh(e D / (1 - e² s1 s2))
//   m1² - m2²     = (1 - e²) sin Σ sin Δ / (W1² W2²)
//   q2 - q1       = (1 - e²) (D (1 + e² s1 s2) / (W1² W2²) + atanh(e D / (1 - e² s1 s2)) / e)
// from sinh(a - b) = sinh a cosh b - cosh a sinh b, atanh a - atanh b = atanh((a - b)/(1 - a b)) and
// sin² a - sin² b = sin(a + b) sin(a - b).
// Every step is one runtime operation in the order written; lengths in metres, angles in radians
// inside, degrees at the set-ups' interface.
//
// --- Callables ---
// --- Checks ---
// --- Set-ups ---
#include "kernels/conic.h"

#include <string>
#include <utility>

#include "formula/constants.h"
#include "kernels/latitudes.h"
#include "formula/validators.h"

namespace telvar::model {

// --- Callables ---

V orv_parallel_radius_closure(const V& E) {
  return make_function([E](std::span<const PyValue> args) {
    const V phi = arg(args, 0);
    const V cos_phi = cos(phi);
    const V e2 = E["e2"];
    const V s2 = pow(sin(phi), 2);
    return cos_phi / sqrt(1 - e2 * s2);
  });
}

V orv_authalic_q_closure(const V& E) {
  return make_function([E](std::span<const PyValue> args) { return orv_authalic_q(E, arg(args, 0)); });
}

V orv_albers_rho_closure(const V& E, const V& C, const V& n, const V& q) {
  return make_function([E, C, n, q](std::span<const PyValue> args) {
    const V a = E["a"];
    const V root = sqrt(C - n * q(arg(args, 0)));
    return (a * root) / n;
  });
}

V orv_lcc_rho_closure(const V& E, const V& F, const V& n) {
  return make_function([E, F, n](std::span<const PyValue> args) {
    const V aF = E["a"] * F;
    const V minus_n = -n;
    const V psi = orv_isometric_latitude(E, arg(args, 0));
    return aF * exp(minus_n * psi);
  });
}

// --- Checks ---

namespace {

// Degrees: |lat1 + lat2| above the first (the parallels are not symmetric about the equator);
// |lat1 - lat2| below the second makes the cone tangent (one standard parallel).
constexpr double k_symmetry_tolerance_deg = 1e-6;
constexpr double k_tangent_tolerance_deg = 1e-10;

// Each latitude strictly inside the poles and within 89 degrees of the equator, in the order
// lat1, lat2, lat0; then the parallels not symmetric about the equator (n would vanish).
void check_conic_latitudes(const V& lat1, const V& lat2, const V& lat0) {
  const std::pair<std::string_view, const V*> latitudes[] = {{"lat1", &lat1}, {"lat2", &lat2}, {"lat0", &lat0}};
  for (const auto& [name, value] : latitudes) {
    orv_check_latitude(name, *value, false);
    if (!(abs(*value) <= V(89))) orv_require(false, std::string(name) + " must lie within 89 degrees of the equator");
  }
  orv_require(abs(lat1 + lat2) > V(k_symmetry_tolerance_deg), "the standard parallels must not be symmetric about the equator");
}

bool is_tangent(const V& lat1, const V& lat2) { return abs(lat1 - lat2) < V(k_tangent_tolerance_deg); }

// The latitudes of the cones' forwards and inverses stay this far from the poles.
constexpr int k_latitude_limit_deg = 89;

// Relative margin of the sector test: rounding x and y to 12 digits moves theta by about 1e-12 of it.
constexpr double k_sector_margin = 1e-9;

}  // namespace

void orv_check_conic_point(const V& lat, const V& lon, const V& lon0, const V& FE, const V& FN) {
  orv_check_latitude_within(lat, lon, V(k_latitude_limit_deg));
  orv_check_longitude("lon0", lon0);
  orv_check_finite("the false easting and northing", tuple_of(FE, FN));
}

void orv_check_conic_grid_point(const V& x, const V& y, const V& lon0, const V& FE, const V& FN) {
  orv_check_finite("x and y", tuple_of(x, y));
  orv_check_longitude("lon0", lon0);
  orv_check_finite("the false easting and northing", tuple_of(FE, FN));
}

void orv_check_off_the_poles(const V& lat) {
  orv_require(abs(lat) <= V(k_latitude_limit_deg), "the point lies too close to a pole");
}

V orv_cone_polar(const V& x, const V& y, const V& FE, const V& FN, const V& rho0, const V& n) {
  const V dx = x - FE;
  const V dy = rho0 - (y - FN);
  const V s = V(0) < n ? V(1.0) : -V(1.0);
  const V r = hypot(dx, dy);
  return tuple_of(r, atan2(s * dx, s * dy), s);
}

void orv_check_cone_sector(const V& theta, const V& n) {
  const V half_sector = (orv_pi() * abs(n)) * V(1.0 + k_sector_margin);
  orv_require(abs(theta) <= half_sector, "the point lies outside the projected area");
}

// --- Set-ups ---

namespace {

// What the divided differences of both cones share, for the parallels lat1 and lat2 (degrees).
struct ParallelPair {
  V e, e2;
  V sum, diff;            // Σ and Δ (radians)
  V sin_sum, sin_diff;    // sin Σ, sin Δ
  V c1, c2;               // cos phi1, cos phi2
  V w1_sq, w2_sq;         // 1 - e² sin² phi
  V d;                    // sin phi2 - sin phi1
  V e2_s1_s2;             // e² sin phi1 sin phi2
  V atanh_part;           // atanh(e D / (1 - e² s1 s2))
};

ParallelPair parallel_pair(const V& E, const V& lat1, const V& lat2) {
  ParallelPair p;
  p.e = E["e"];
  p.e2 = E["e2"];
  const V phi1 = radians(lat1);
  const V phi2 = radians(lat2);
  p.sum = radians(lat1 + lat2);
  p.diff = radians(lat2 - lat1);
  p.sin_sum = sin(p.sum);
  p.sin_diff = sin(p.diff);
  const V s1 = sin(phi1);
  const V s2 = sin(phi2);
  p.c1 = cos(phi1);
  p.c2 = cos(phi2);
  p.w1_sq = 1 - (p.e2 * s1) * s1;
  p.w2_sq = 1 - (p.e2 * s2) * s2;
  p.d = (2 * cos(p.sum / 2)) * sin(p.diff / 2);
  p.e2_s1_s2 = (p.e2 * s1) * s2;
  p.atanh_part = atanh((p.e * p.d) / (1 - p.e2_s1_s2));
  return p;
}

}  // namespace

V orv_albers_setup(const V& E, const V& lat1, const V& lat2, const V& lat0) {
  check_conic_latitudes(lat1, lat2, lat0);
  const V m = orv_parallel_radius_closure(E);
  const V q = orv_authalic_q_closure(E);
  const V phi1 = radians(lat1);
  const V phi2 = radians(lat2);
  V n;
  if (is_tangent(lat1, lat2)) {
    n = sin(phi1);
  } else {
    const ParallelPair p = parallel_pair(E, lat1, lat2);
    const V dm = (((1 - p.e2) * p.sin_sum) * p.sin_diff) / (p.w1_sq * p.w2_sq);
    const V dq = (1 - p.e2) * ((p.d * (1 + p.e2_s1_s2)) / (p.w1_sq * p.w2_sq) + p.atanh_part / p.e);
    n = dm / dq;
  }
  const V m1_sq = pow(m(phi1), 2);
  const V C = m1_sq + n * q(phi1);
  const V rho = orv_albers_rho_closure(E, C, n, q);
  return tuple_of(n, C, rho, m, q);
}

V orv_lcc_setup(const V& E, const V& lat1, const V& lat2, const V& lat0) {
  check_conic_latitudes(lat1, lat2, lat0);
  const V m = orv_parallel_radius_closure(E);
  const V phi1 = radians(lat1);
  const V phi2 = radians(lat2);
  V n;
  if (is_tangent(lat1, lat2)) {
    n = sin(phi1);
  } else {
    const ParallelPair p = parallel_pair(E, lat1, lat2);
    const V ln_cos = log1p(((2 * sin(p.sum / 2)) * sin(p.diff / 2)) / p.c2);
    const V ln_w_sq = log1p(((p.e2 * p.sin_sum) * p.sin_diff) / p.w2_sq);
    const V dln = ln_cos - ln_w_sq / 2;
    const V dpsi = asinh(p.d / (p.c1 * p.c2)) - p.e * p.atanh_part;
    n = dln / dpsi;
  }
  const V m1 = m(phi1);
  const V psi1 = orv_isometric_latitude(E, phi1);
  const V F = (m1 * exp(n * psi1)) / n;
  const V rho = orv_lcc_rho_closure(E, F, n);
  return tuple_of(n, F, rho, m);
}

}  // namespace telvar::model
