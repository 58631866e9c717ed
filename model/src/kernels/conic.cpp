// Cone constants of the Albers equal-area and Lambert conformal conic projections on the ellipsoid,
// from the standard parallels phi1 and phi2 (Snyder's m, q and psi = ln t^-1):
//   Albers:  n = (m1^2 - m2^2) / (q2 - q1),              C = m1^2 + n q1,  rho = a sqrt(C - n q) / n
//   Lambert: n = (ln m1 - ln m2) / (psi2 - psi1),        F = m1 e^(n psi1) / n,  rho = a F e^(-n psi)
// and n = sin phi1 for the tangent cone (phi1 = phi2).
// Source: J. P. Snyder, "Map Projections: A Working Manual", USGS Professional Paper 1395 (1987),
// chapters 14 (Albers) and 15 (Lambert conformal conic), with the isometric latitude in place of ln t.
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
    const V m1_sq = pow(m(phi1), 2);
    const V m2_sq = pow(m(phi2), 2);
    const V dm = m1_sq - m2_sq;
    const V q2 = q(phi2);
    const V q1 = q(phi1);
    n = dm / (q2 - q1);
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
    const V ln_m1 = log(m(phi1));
    const V ln_m2 = log(m(phi2));
    const V dln = ln_m1 - ln_m2;
    const V psi2 = orv_isometric_latitude(E, phi2);
    const V psi1 = orv_isometric_latitude(E, phi1);
    n = dln / (psi2 - psi1);
  }
  const V m1 = m(phi1);
  const V psi1 = orv_isometric_latitude(E, phi1);
  const V F = (m1 * exp(n * psi1)) / n;
  const V rho = orv_lcc_rho_closure(E, F, n);
  return tuple_of(n, F, rho, m);
}

}  // namespace telvar::model
