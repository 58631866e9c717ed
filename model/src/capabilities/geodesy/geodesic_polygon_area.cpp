#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <optional>
#include <utility>
#include <vector>

#include "base/num.h"
#include "formula/constants.h"
#include "formula/float_function.h"
#include "kernels/ellipsoid.h"
#include "kernels/geodesic_direct.h"
#include "kernels/geodesic_inverse.h"
#include "kernels/geodesic_line.h"
#include "capabilities/geodesy/geodesics.h"
#include "kernels/latitudes.h"
#include "kernels/quadrature.h"
#include "formula/rounding.h"
#include "formula/validators.h"
#include "runner/procedure_row.h"

namespace telvar::model {

// --- Validation of the ring ---
// --- Area by Green's theorem ---
//
// The area of a ring on the ellipsoid by Green's theorem with the authalic function q:
//   S = −Σ_edges ∫ (a²/2) (q(φ) − q(φc)) dλ,
// each edge integrated along its geodesic in the arc σ of the auxiliary sphere (Gauss-Legendre panels of
// 16 points, or of 8 or 4 where the edge is short beside its distance from the rate's singularities), φc
// the latitude of the first vertex. The q(φc) terms cancel round a ring that encloses no pole.
// S > 0 for vertices counter-clockwise seen from outside.
// On an edge from vertex i the integrand is split at the start's q(φi):
//   (a²/2)(q(φi) − q(φc))·Δλ + ∫ (a²/2)(q(φ) − q(φi)) dλ,
// Δλ the edge's longitude step, and q(φi) − q(φc) the sum of the steps of q along the edges before it,
// each difference of q formed without subtracting two values of q: on a polygon a metre across q moves
// by 1e-7 along an edge, and such a subtraction would keep 9 of its digits.
// dλ/dσ holds dω/dσ = sin α0/cos²β, which peaks within a width of about |sin α0| where the edge passes near a
// pole, too sharp for the panels there. On such an edge the pole's strip comes out first:
//   (q(φ) − q(φc)) dω = (q_pole − q(φc)) dω − (q_pole − q(φ)) dω,
// the first in closed form, (q_pole − q(φc))(ω2 − ω1), and the second smooth, (q_pole − q(φ))/cos²β being
// finite at the pole. Source: the authalic strip a²q(φ)/2 of
// J. P. Snyder, "Map Projections: A Working Manual", USGS PP 1395 (1987), ch. 3 (authalic latitude); the geodesic
// along an edge after C. F. F. Karney, "Algorithms for geodesics", J. Geodesy 87, 43–55 (2013).

namespace {

// Degrees: consecutive vertices closer than the first (central angle) are one point; wrapped longitude
// steps that add up to less than the second in size go round no pole (a pole makes them a whole turn).
constexpr double k_distinct_vertices_deg = 1e-7;
constexpr double k_no_turn_deg = 1.0;
// The 16-point rule on a panel is good to about ρ^−32 of the integral, ρ the size of the largest ellipse
// about the panel (foci at its ends) inside which the integrand has no singularity: 3 gives some 1e-15.
constexpr double k_smooth_panel_rho = 3.0;
// The ratio of the sum of the terms' sizes to the size of their sum beyond which a ring keeps 16 points.
constexpr double k_fewer_points_cancellation = 100.0;
// The area's error of a ring whose terms cancel: this many times the gap between its two sums (forwards
// and backwards), and this share of the sum of the sizes of its terms.
constexpr double k_gap_to_error = 4.0;
constexpr double k_term_error = 0x1p-53;

// The points a panel of the rule needs along the edge [s1, s1 + sig] for the area rate on an ellipsoid of
// eccentricity e: 4, 8 or 16 (16 alone without fewer_points), or 0 where even 16 do not serve (the edge
// passes too near a pole).
// The rate's singularities: where cos²β = sa0² + ca0² cos²σ vanishes, at σv ± i·asinh(|sa0|/ca0),
// σv = π/2 + kπ the points of the line nearest a pole (dω/dσ peaks there); where 1 − e² cos²β vanishes,
// at kπ ± i·acosh(√(1/e² − sa0²)/ca0) (√u's branch points); and where e sin β = ±1, at
// σv ± i·acosh(1/(e·ca0)) (the edges of the atanh). The last two lie at least acosh(1/e) off the real
// axis (ca0² = 1 − sa0² ≤ 1).
int points_on_panels(double sa0, double ca0, double e, double s1, double sig, bool fewer_points) {
  if (!(ca0 > 0.0)) return 16;  // along the equator there is no peak
  constexpr double pi = 3.141592653589793;
  const double depth = std::asinh(std::fabs(sa0) / ca0);
  const double panels = orv_gauss_legendre_panels(sig);
  const double r = sig / panels / 2;
  if (r == 0.0) return 16;
  double rho = HUGE_VAL;
  for (double j = 0; j < panels; ++j) {
    const double c = s1 + (2 * j + 1) * r;
    const double vertex = pi / 2 + pi * std::nearbyint((c - pi / 2) / pi);
    const std::complex<double> z((vertex - c) / r, depth / std::fabs(r));
    const std::complex<double> w = z + std::sqrt(z - 1.0) * std::sqrt(z + 1.0);
    rho = std::min(rho, std::max(std::abs(w), 1.0 / std::abs(w)));
  }
  if (!(rho >= k_smooth_panel_rho)) return 0;
  if (!fewer_points || !(e > 0.0 && e < 1.0)) return 16;
  return orv_gauss_legendre_points(std::min(rho, orv_ellipse_size_off_line(std::acosh(1 / e), r)));
}

// The parts of one edge: its length, its area term ∫ from s1 to s1 + sig of (a2/2)(q(φ) − q_c) dλ/dσ,
// and q(φ2) − q(φ1) along it. The term is the start's part (a2/2)·start_q·dlon (start_q = q(φ1) − q_c,
// dlon the edge's longitude step in radians) and the integral of the rest along the edge; an edge near a
// pole takes its own way (see above).
using EdgeParts = std::array<V, 3>;

EdgeParts edge_parts_on_value(const V& E, const V& lat1, const V& lon1, const V& lat2, const V& lon2, const V& f,
                              const V& a2, const V& q_c, const V& start_q, const V& dlon, bool fewer_points) {
  const V inv = orv_geodesic_inverse(E, lat1, lon1, lat2, lon2, fewer_points);
  const V sa0 = inv["sa0"];
  const V ca0 = inv["ca0"];
  const V s1 = inv["s1"];
  const V sig = inv["sig"];
  if (const int points =
          points_on_panels(to_f64(sa0), to_f64(ca0), to_f64(E["e"]), to_f64(s1), to_f64(sig), fewer_points)) {
    const PolygonAreaRate rate = PolygonAreaRate::make(ca0, sa0, f, a2, E["e2"], E["e"], s1);
    const V rest = orv_gauss_legendre_integrate_width(make_float_function(rate), 0.0, sig, points);
    return {inv["s"], (a2 / 2) * start_q * dlon + rest, rate.dq(sig)};
  }
  // The pole the edge passes: that of the point σv nearest the middle of the edge, sin σv = ±1.
  const V s2 = s1 + sig;
  const V turns = round((s1 + sig / 2 - orv_pi() / 2) / orv_pi());
  const V pole = turns % 2 == V(0) ? V(1) : V(-1);
  const V q_pole = orv_authalic_q(E, pole * orv_pi() / 2);
  const V omega_gap = orv_spherical_longitude(sa0, s2) - orv_spherical_longitude(sa0, s1);
  const V rest = orv_polygon_area_remainder_integrand(ca0, sa0, f, inv["k2"], a2, E, q_c, pole);
  const V term = (a2 / 2) * (q_pole - q_c) * omega_gap + orv_gauss_legendre_integrate_width(rest, s1, sig);
  return {inv["s"], term, orv_authalic_q_between(E, lat1, lat2)};
}

// The same parts. With E's entries, the vertices and the constants all Floats, the steps run on doubles
// first; the same steps on V give the answer where that path is left (an edge near a pole among them).
EdgeParts edge_parts(const V& E, const std::optional<FloatEllipsoid>& float_E, const V& lat1, const V& lon1,
                     const V& lat2, const V& lon2, const V& f, const V& a2, const V& q_c, const V& start_q,
                     const V& dlon, bool fewer_points) {
  const auto on_value = [&] {
    return edge_parts_on_value(E, lat1, lon1, lat2, lon2, f, a2, q_c, start_q, dlon, fewer_points);
  };
  if (!all_floats({&lat1, &lon1, &lat2, &lon2, &f, &a2, &q_c, &start_q, &dlon}) || !float_E) return on_value();
  return with_float_path(
      [&] {
        const GeodesicInverseParts<VFloat> p =
            orv_geodesic_inverse(*float_E, VFloat(lat1.py().as_float()), VFloat(lon1.py().as_float()),
                                 VFloat(lat2.py().as_float()), VFloat(lon2.py().as_float()), fewer_points);
        const int points = points_on_panels(p.sa0.value(), p.ca0.value(), to_f64(E["e"]), p.sigma1.value(),
                                            p.sigma.value(), fewer_points);
        if (points == 0) detail::leave_float_path();
        const detail::FloatFunctionOf<PolygonAreaRate> rate(
            PolygonAreaRate::make(p.ca0, p.sa0, f, a2, E["e2"], E["e"], p.sigma1));
        const VFloat rest = orv_gauss_legendre_integrate_width(rate, VFloat(0.0), p.sigma, points);
        const VFloat term = (a2 / 2) * VFloat(start_q.py().as_float()) * VFloat(dlon.py().as_float()) + rest;
        return EdgeParts{V(p.s.value()), V(term.value()), V(rate.body.dq(p.sigma).value())};
      },
      on_value);
}

// --- Validation of the ring ---

void check_ring(const V& lats, const V& lons) {
  const V n = len(lats);
  orv_require(n == len(lons), "give one longitude per latitude");
  orv_require(V(3) <= n && n <= 50, "a polygon needs 3 to 50 vertices");
  const std::int64_t count = as_i64(n);
  // Every latitude before any longitude, so the first fault in this order is the one reported.
  for (std::int64_t k = 0; k < count; ++k) {
    const V lat = lats[V(k)];
    orv_check_latitude("each latitude", lat, false);
    orv_require(abs(lat) <= 88,
                "vertices must lie within 88 degrees of the equator (polygons around a pole are not supported)");
  }
  for (std::int64_t k = 0; k < count; ++k) orv_check_longitude("each longitude", lons[V(k)]);
}

// Whether the ring looks thin: the trapezoids between its edges and the first vertex's parallel, taken
// flat in degrees, cancel to less than a four-hundredth of their sizes. Only a guess at which rule the
// verdict will keep (a long geodesic's bulge is not in it), so a wrong one costs a pass, never a digit.
bool looks_thin(const V& lats, const std::vector<V>& dlons) {
  const std::size_t count = dlons.size();
  const double lat0 = to_f64(lats[V(0)]);
  double sum = 0.0;
  double sizes = 0.0;
  for (std::size_t k = 0; k < count; ++k) {
    const double y1 = to_f64(lats[V(static_cast<std::int64_t>(k))]) - lat0;
    const double y2 = to_f64(lats[V(static_cast<std::int64_t>((k + 1) % count))]) - lat0;
    const double t = to_f64(dlons[k]) * (y1 + y2);
    sum += t;
    sizes += std::fabs(t);
  }
  return std::fabs(sum) * (4 * k_fewer_points_cancellation) < sizes;
}

// Each edge checked once, before either pass of the rule: its longitude step (degrees) kept for both. The
// wrapped steps of a ring add up to a whole number of turns: none unless it goes round a pole.
std::vector<V> edge_steps(const V& lats, const V& lons) {
  const V n = len(lats);
  const std::int64_t count = as_i64(n);
  std::vector<V> dlons;
  V dlon_sum = 0.0;
  for (std::int64_t k = 0; k < count; ++k) {
    const V i = k;
    const V j = (i + 1) % n;
    const V c = orv_central_angle(lats[i], lons[i], lats[j], lons[j]);
    // Two vertices a hair apart are distinct, yet their edge has no direction the area could rest on.
    if (!(V(k_distinct_vertices_deg) < c))
      orv_require(false, V::str("vertices " + std::to_string(k + 1) + " and " + std::to_string((k + 1) % count + 1) +
                                " are " + num_format_sig(to_f64(c), 3) +
                                " degrees apart: consecutive vertices closer than 1e-7 degrees (about 1 cm) are "
                                "too close to measure an edge between them"));
    orv_require(c <= 90, "each edge must span at most 90 degrees");
    dlons.push_back(orv_wrap_longitude(lons[j] - lons[i]));
    dlon_sum = dlon_sum + dlons.back();
  }
  orv_require(abs(dlon_sum) < k_no_turn_deg, "the polygon must not enclose a pole");
  return dlons;
}

// The edges' terms and lengths, and the sum of the terms' sizes.
struct Ring {
  V terms = list_of();
  V lengths = list_of();
  V sizes = 0.0;
};

// Walks the ring edge by edge, with the rule of fewer points or of 16.
struct RingWalk {
  const V& E;
  const std::optional<FloatEllipsoid>& float_E;
  const V& lats;
  const V& lons;
  const std::vector<V>& dlons;
  V n, f, a2, q_c;

  // With `reversed`, the ring is walked backwards from its first vertex: each edge's line is solved from its
  // other end, so the terms round afresh (their sum is S, forwards −S).
  Ring operator()(bool fewer_points, bool reversed = false) const {
    const std::int64_t count = as_i64(n);
    Ring r;
    V start_q = 0.0;  // q(φi) − q_c at vertex i
    for (std::int64_t k = 0; k < count; ++k) {
      const std::int64_t at = reversed ? (count - k) % count : k;
      const V i = at;
      const V j = reversed ? (i + n - 1) % n : (i + 1) % n;
      const V dlon = reversed ? -dlons[static_cast<std::size_t>((at + count - 1) % count)]
                              : dlons[static_cast<std::size_t>(k)];
      const auto [length, term, q_step] = edge_parts(E, float_E, lats[i], lons[i], lats[j], lons[j], f, a2, q_c,
                                                     start_q, radians(dlon), fewer_points);
      r.lengths.method("append", length);
      r.terms.method("append", term);
      r.sizes = r.sizes + abs(term);
      start_q = start_q + q_step;
    }
    return r;
  }
};

// The rules of fewer points are good to the same bound, yet they round the last place of a term
// otherwise. Where the terms cancel to less than a hundredth of their sizes that place shows in the
// digits given, so such a ring (a thin sliver, a needle) keeps the 16-point rule and the answer it
// always had. The verdict is taken on the terms of fewer points. Returns the ring kept and whether it
// is thin.
std::pair<Ring, bool> kept_ring(const RingWalk& ring, const V& lats, const std::vector<V>& dlons) {
  const auto cancels = [&](const Ring& r, double factor) {
    return abs(fsum(r.terms)) * (k_fewer_points_cancellation * factor) < r.sizes;
  };
  if (looks_thin(lats, dlons)) {
    // A ring that looks thin takes the 16-point rule first. Its terms differ from those of fewer points
    // by some 1e-15 of their sizes, so where they cancel to less than half the bound the others would
    // too, and the pass of fewer points is skipped; else that pass decides as it always did.
    Ring edges = ring(false);
    if (!cancels(edges, 2.0)) {
      Ring fewer = ring(true);
      if (!cancels(fewer, 1.0)) return {std::move(fewer), false};
    }
    return {std::move(edges), true};
  }
  Ring edges = ring(true);
  const bool thin = cancels(edges, 1.0);
  if (thin) edges = ring(false);
  return {std::move(edges), thin};
}

}  // namespace

// --- Area by Green's theorem ---

V orv_geodesic_polygon_area_compute(const V& lats, const V& lons, const V& ellipsoid) {
  const V E = orv_ellipsoid(ellipsoid);
  check_ring(lats, lons);

  const V n = len(lats);
  const V a2 = pow(E["a"], 2);
  const V q_c = orv_authalic_q(E, radians(lats[0]));
  const V f = E["f"];
  const std::optional<FloatEllipsoid> float_E = orv_float_ellipsoid(E);
  const std::vector<V> dlons = edge_steps(lats, lons);
  const RingWalk ring{E, float_E, lats, lons, dlons, n, f, a2, q_c};
  const auto [edges, thin] = kept_ring(ring, lats, dlons);
  const V& terms = edges.terms;
  const V& lengths = edges.lengths;

  const V S = -fsum(terms);
  orv_require(V(0) < abs(S), "the polygon has no area");
  // Where the terms cancel, the rounding of each (its line's constants from the inverse, the steps of q
  // before it) reaches the 12 digits otherwise shown: a needle 7 m long gave 1.04070023088e-6 m² where
  // 1.0407002280e-6 is right. The ring walked backwards rounds every term afresh, and the gap between the
  // two sums measures that rounding; half a unit in the last place of each term is added, which a ring
  // symmetric about its first vertex rounds alike both ways (a sliver's two long edges). Only the digits
  // that leave are given; where none are, the ring is refused.
  double error = 0.0;
  if (thin) {
    const V backwards = fsum(ring(false, true).terms);
    error = k_gap_to_error * std::fabs(to_f64(S - backwards)) + to_f64(edges.sizes) * k_term_error;
  }
  const std::optional<double> area = orv_round_to_settled_digits(to_f64(abs(S)), error);
  if (!area)
    orv_require(false, V::str("the polygon is too thin to measure: its edges' terms cancel to " +
                              num_format_sig(to_f64(abs(S)), 3) + " m^2, within their rounding (" +
                              num_format_sig(error, 3) + " m^2)"));
  return dict_of({{"area", V(*area)}, {"perimeter", orv_round12(fsum(lengths))}});
}

[[maybe_unused]] constexpr ProcedureRow k_procedure_row =
    procedure_row<orv_geodesic_polygon_area_compute>("orv_geodesic_polygon_area");

}  // namespace telvar::model
