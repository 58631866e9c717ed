// Geodetic <-> ECEF and the local ENU frame. With N = a / sqrt(1 - e2 sin^2 phi):
//   X = (N + h) cos phi cos lam,  Y = (N + h) cos phi sin lam,  Z = (N (1 - e2) + h) sin phi
// and back by the fixed-point iteration phi = atan2(Z + e2 N sin phi, p), p = hypot(X, Y),
//   h = p cos phi + Z sin phi - a^2 / N.
// ENU rows: east (-sin lam, cos lam, 0), north (-sin phi cos lam, -sin phi sin lam, cos phi),
//           up (cos phi cos lam, cos phi sin lam, sin phi).
// Source: B. Hofmann-Wellenhof, H. Lichtenegger, E. Wasle, "GNSS - Global Navigation Satellite
// Systems" (Springer, 2008), chapter on reference frames. Metres and degrees at the interface.
// The sines and cosines of the forward conversions are taken at 30 digits so that multiples of
// 90 degrees give components that vanish to that precision, not to double rounding of pi/2.
//
// --- Point check ---
// --- Precise sine and cosine ---

namespace {
constexpr double k_sincos_residue = 1e-25;
}  // namespace
// --- Conversions ---
// --- ENU on doubles ---
// --- ENU rotation ---
#include "kernels/frames.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "formula/constants.h"
#include "formula/precision.h"
#include "formula/rounding.h"
#include "kernels/radii.h"
#include "formula/validators.h"
#include "mpmath/pympf.h"

namespace telvar::model {

// --- Point check ---

namespace {
// Heights in metres: at most 100 km below the ellipsoid and 100000 km above it.
constexpr double k_max_depth_m = 100000.0;
constexpr double k_max_height_m = 100000000.0;
}  // namespace

void orv_check_geodetic_point(const V& lat, const V& lon, const V& h, std::string_view prefix) {
  std::string name(prefix);
  orv_check_latitude((name += "lat"), lat, true);
  name.resize(prefix.size());
  orv_check_longitude((name += "lon"), lon);
  name.resize(prefix.size());
  orv_check_finite_value((name += "h"), h);
  const bool within = -V(k_max_depth_m) <= h && h <= V(k_max_height_m);
  orv_require(within, "the height must lie between -100 km and 100000 km");
}

// --- Precise sine and cosine ---

V orv_sincos_degrees_precise(const V& x) {
  const WorkingDigits digits(30);
  const V X = mp_function("mpf", x);
  const V P = V::take(mp_constant("pi"));
  const V r = X * P / 180;
  // A number of degrees 1 or more from 0 is a multiple of 90, where a sine or cosine is 0, or is at least
  // ulp(90)·π/180 = 2.5e-16 from its nearest one; a value below 1e-25 there is the rounding of π to 30
  // digits (cos 90° gave 8.5e-32, and the pole X = 5.4e-25 m).
  const bool away_from_zero = abs(x) >= V(1);
  const auto exact = [&](const V& v) { return away_from_zero && abs(v) < V(k_sincos_residue) ? V(0.0) : v; };
  const V s = exact(float_of(mp_function("sin", r)));
  const V c = exact(float_of(mp_function("cos", r)));
  return tuple_of(s, c);
}

// --- Conversions ---

V orv_ecef_from_geodetic(const V& E, const V& lat, const V& lon, const V& h) {
  const auto [s_phi, c_phi] = unpack<2>(orv_sincos_degrees_precise(lat));
  const auto [s_lam, c_lam] = unpack<2>(orv_sincos_degrees_precise(lon));
  const V N = E["a"] / sqrt(1 - (E["e2"] * s_phi) * s_phi);
  const V X = ((N + h) * c_phi) * c_lam;
  const V Y = ((N + h) * c_phi) * s_lam;
  const V Z = (N * (1 - E["e2"]) + h) * s_phi;
  return tuple_of(X, Y, Z);
}

namespace {

// A Float, or an Int a double holds exactly, as a double.
std::optional<double> exact_double(const V& x) {
  const PyValue& v = x.py();
  if (v.is_float()) return v.as_float();
  if (v.is_int() && v.as_int() >= -(std::int64_t{1} << 53) && v.as_int() <= (std::int64_t{1} << 53))
    return static_cast<double>(v.as_int());
  return std::nullopt;
}

constexpr double k_unit_roundoff = 0x1p-53;

}  // namespace

// The steps of orv_ecef_from_geodetic, whose sines and cosines are the 30-digit ones rounded once. Here
// the angle in radians is within u |angle| of the true one and the library's sine within u of the
// sine of that, so each sine or cosine is within u (|angle| + 2) of the precise path's; the products
// and the radius add a few roundings more on either path. Twice the sum of those bounds is taken.
std::optional<std::array<double, 3>> orv_ecef_on_doubles(const V& E, const V& lat, const V& lon, const V& h) {
  const std::optional<double> a = exact_double(E["a"]), e2 = exact_double(E["e2"]);
  const std::optional<double> lat_d = exact_double(lat), lon_d = exact_double(lon), h_d = exact_double(h);
  if (!a || !e2 || !lat_d || !lon_d || !h_d) return std::nullopt;
  constexpr double k_radians = 3.141592653589793 / 180;
  const double phi = *lat_d * k_radians;
  const double lam = *lon_d * k_radians;
  const double s_phi = std::sin(phi), c_phi = std::cos(phi), s_lam = std::sin(lam), c_lam = std::cos(lam);
  const double N = *a / std::sqrt(1 - (*e2 * s_phi) * s_phi);
  const std::array<double, 3> xyz = {((N + *h_d) * c_phi) * c_lam, ((N + *h_d) * c_phi) * s_lam,
                                     (N * (1 - *e2) + *h_d) * s_phi};
  constexpr double u = k_unit_roundoff;
  const double trig = u * (std::fabs(phi) + 2) + u * (std::fabs(lam) + 2);
  const double error = 2 * (N + std::fabs(*h_d)) * (trig + 0.01 * trig + 32 * u);
  for (const double c : xyz)
    if (!orv_round12_settled(c, error)) return std::nullopt;
  return xyz;
}

namespace {
// The latitude iteration: at most this many passes, done once a pass moves φ by less than the
// tolerance (radians).
constexpr int k_ecef_latitude_passes = 100;
constexpr double k_ecef_latitude_tolerance = 1e-16;
}  // namespace

V orv_geodetic_from_ecef(const V& E, const V& X, const V& Y, const V& Z) {
  const V p = hypot(X, Y);
  // Only on the axis itself is the longitude undefined: a point a millimetre off it has a latitude a
  // hair below 90 degrees and a longitude, and the iteration finds them as anywhere else.
  orv_require(V(0) < p, "the point lies on the polar axis: its longitude is undefined");
  V phi = atan2(Z, p * (1 - E["e2"]));
  // Each pass applies its step before testing it; after the last pass its phi stands.
  for (int i = 0; i < k_ecef_latitude_passes; ++i) {
    const V N = orv_prime_vertical_radius(E, phi);
    const V next = atan2(Z + (E["e2"] * N) * sin(phi), p);
    const V d = next - phi;
    phi = next;
    if (abs(d) < V(k_ecef_latitude_tolerance)) break;
  }
  const V N = orv_prime_vertical_radius(E, phi);
  const V h = (p * cos(phi) + Z * sin(phi)) - pow(E["a"], 2) / N;
  const V latitude = degrees(phi);
  // Wrapped, so that a point a hair west of the 180th meridian (atan2 gives −π) reads 180, not −180, and
  // a −0.0 reads 0.0.
  const V longitude = orv_wrap_longitude(degrees(atan2(Y, X)));
  return tuple_of(latitude, longitude, h);
}

// --- ENU on doubles ---

namespace {

// A double with a bound on its distance from the exact value it stands for, carried through each
// operation (running error analysis): the operands' bounds propagated, plus the operation's own
// rounding of at most u of its result.
struct Bounded {
  double v;
  double e = 0.0;
};

constexpr double u_round = 0x1p-53;
// The least bound of a result: sines and sums of tiny values may be subnormal.
constexpr double k_tiny = 0x1p-1000;

Bounded operator+(Bounded a, Bounded b) {
  const double v = a.v + b.v;
  return {v, a.e + b.e + u_round * std::fabs(v)};
}
Bounded operator-(Bounded a, Bounded b) { return a + Bounded{-b.v, b.e}; }
Bounded operator*(Bounded a, Bounded b) {
  const double v = a.v * b.v;
  return {v, std::fabs(a.v) * b.e + std::fabs(b.v) * a.e + a.e * b.e + u_round * std::fabs(v) + k_tiny};
}
// A divisor whose bound reaches zero leaves the bound infinite, which settles nothing.
Bounded operator/(Bounded a, Bounded b) {
  const double v = a.v / b.v;
  const double room = std::fabs(b.v) - b.e;
  const double e = room > 0 ? (a.e + std::fabs(v) * b.e) / room : INFINITY;
  return {v, e + u_round * std::fabs(v)};
}
Bounded bounded_sqrt(Bounded a) {
  const double v = std::sqrt(a.v);
  const double low = a.v - a.e;
  const double e = low > 0 ? a.e / (v + std::sqrt(low)) : INFINITY;
  return {v, e + u_round * v};
}
// The library's sine and cosine are within an ulp; the argument's bound passes through (slope <= 1).
Bounded bounded_sin(Bounded x) {
  const double v = std::sin(x.v);
  return {v, x.e + 2 * u_round * std::fabs(v) + k_tiny};
}
Bounded bounded_cos(Bounded x) {
  const double v = std::cos(x.v);
  return {v, x.e + 2 * u_round * std::fabs(v) + k_tiny};
}

}  // namespace

std::optional<std::array<double, 4>> orv_enu_on_doubles(const V& E, const V& lat0, const V& lon0, const V& h0,
                                                        const V& lat, const V& lon, const V& h) {
  const std::optional<double> a_d = exact_double(E["a"]), e2_d = exact_double(E["e2"]);
  const std::optional<double> p0 = exact_double(lat0), l0 = exact_double(lon0), H0 = exact_double(h0);
  const std::optional<double> p1 = exact_double(lat), l1 = exact_double(lon), H1 = exact_double(h);
  if (!a_d || !e2_d || !p0 || !l0 || !H0 || !p1 || !l1 || !H1) return std::nullopt;
  // On one vertical the precise path answers straight up; 360 degrees apart is one meridian.
  if (*p0 == *p1 && (*l0 == *l1 || std::fabs(*l0 - *l1) == 360)) return std::nullopt;
  constexpr double k_radians = 3.141592653589793 / 180;
  const Bounded k{k_radians, u_round * k_radians};
  const Bounded a{*a_d}, e2{*e2_d}, one{1.0}, two{2.0}, half{0.5}, zero{0.0};
  const Bounded lat0_b{*p0}, lon0_b{*l0}, lat_b{*p1}, lon_b{*l1}, h0_b{*H0}, h_b{*H1};
  // Each angle, and the half sums m and half differences d of the two points' angles:
  // sin x - sin y = 2 cos m sin d and cos x - cos y = -2 sin m sin d.
  const Bounded phi0 = lat0_b * k, lam0 = lon0_b * k, phi = lat_b * k;
  const Bounded m_phi = (lat_b + lat0_b) * half * k, d_phi = (lat_b - lat0_b) * half * k;
  const Bounded m_lam = (lon_b + lon0_b) * half * k, d_lam = (lon_b - lon0_b) * half * k;
  const Bounded s_phi0 = bounded_sin(phi0), c_phi0 = bounded_cos(phi0);
  const Bounded s_lam0 = bounded_sin(lam0), c_lam0 = bounded_cos(lam0);
  const Bounded s_phi = bounded_sin(phi), c_phi = bounded_cos(phi);
  const Bounded sd_phi = bounded_sin(d_phi), sd_lam = bounded_sin(d_lam);
  const Bounded ds_phi = two * bounded_cos(m_phi) * sd_phi;
  const Bounded dc_phi = zero - two * bounded_sin(m_phi) * sd_phi;
  const Bounded ds_lam = two * bounded_cos(m_lam) * sd_lam;
  const Bounded dc_lam = zero - two * bounded_sin(m_lam) * sd_lam;
  // N - N0 = a (w0 - w) / (w w0), w0 - w = e2 (s - s0)(s + s0) / (w + w0), w = sqrt(1 - e2 s^2).
  const Bounded w0 = bounded_sqrt(one - e2 * s_phi0 * s_phi0), w = bounded_sqrt(one - e2 * s_phi * s_phi);
  const Bounded N0 = a / w0, N = a / w;
  const Bounded dN = a * (e2 * ds_phi * (s_phi + s_phi0) / (w + w0)) / (w * w0);
  const Bounded dh = h_b - h0_b;
  const Bounded R = N + h_b, dR = dN + dh;
  // The offset: R times the change of the direction, plus the change of R along the origin's.
  const Bounded dx = R * (c_phi * dc_lam + c_lam0 * dc_phi) + dR * c_phi0 * c_lam0;
  const Bounded dy = R * (c_phi * ds_lam + s_lam0 * dc_phi) + dR * c_phi0 * s_lam0;
  const Bounded dz = (N * (one - e2) + h_b) * ds_phi + (dN * (one - e2) + dh) * s_phi0;
  const Bounded east = zero - s_lam0 * dx + c_lam0 * dy;
  const Bounded north = zero - s_phi0 * c_lam0 * dx - s_phi0 * s_lam0 * dy + c_phi0 * dz;
  const Bounded up = c_phi0 * c_lam0 * dx + c_phi0 * s_lam0 * dy + s_phi0 * dz;
  const Bounded range = bounded_sqrt(dx * dx + dy * dy + dz * dz);
  // The precise path is good to some 1e-28 of the positions; its range, taken from the offset rounded
  // to doubles, to a few u of itself.
  const double precise = 1e-27 * (std::fabs(N0.v) + std::fabs(*H0) + std::fabs(N.v) + std::fabs(*H1));
  const double slack = 1 + 0x1p-40;  // the rounding of the bounds themselves
  const std::array<double, 4> out = {east.v, north.v, up.v, range.v};
  const std::array<double, 4> error = {east.e, north.e, up.e, range.e + 4 * u_round * range.v};
  for (std::size_t i = 0; i < out.size(); ++i)
    if (!orv_round12_settled(out[i], error[i] * slack + precise)) return std::nullopt;
  return out;
}

// --- ENU rotation ---

namespace {

// ECEF of a point at the working precision as its foot on the ellipsoid plus h times its up vector, with
// its sines and cosines, kept since the origin's serve its rotation too. The heights stay apart from the
// feet so that two points on one vertical differ by (h − h0) up to its last digit, however small, rather
// than by the rounding of two positions of thousands of kilometres.
struct PrecisePoint {
  std::array<V, 3> foot;
  std::array<V, 3> up;
  V H;
  V s_phi, c_phi, s_lam, c_lam;
};

// The sine and cosine of a number of degrees at 30 digits, exact at the multiples of 90: there the
// rounding of π leaves 1e-31 in place of 0 (a point at longitude 180 came out 1.9e-27 m east of an origin
// on the prime meridian, and was shown so).
std::pair<V, V> sin_cos_degrees(const V& degrees, const V& pi) {
  if (degrees % V(90) == V(0)) {
    const double quarter = to_f64((degrees / 90) % V(4));
    // Multi-precision numbers, as the other branch gives: a float here would take what follows to doubles.
    const auto exact = [](double v) { return mp_function("mpf", V(v)); };
    return {exact(quarter == 1 ? 1.0 : quarter == 3 ? -1.0 : 0.0), exact(quarter == 0 ? 1.0 : quarter == 2 ? -1.0 : 0.0)};
  }
  const V radians = mp_function("mpf", degrees) * pi / 180;
  return {mp_function("sin", radians), mp_function("cos", radians)};
}

PrecisePoint ecef_precise(const V& E, const V& lat, const V& lon, const V& h, const V& pi) {
  const auto [s_phi, c_phi] = sin_cos_degrees(lat, pi);
  // Wrapped first (exactly), so that 10 and 370 degrees are one position to the last digit.
  const auto [s_lam, c_lam] = sin_cos_degrees(orv_wrap_longitude(lon), pi);
  const V N = E["a"] / mp_function("sqrt", 1 - (E["e2"] * s_phi) * s_phi);
  return {{(N * c_phi) * c_lam, (N * c_phi) * s_lam, (N * (1 - E["e2"])) * s_phi},
          {c_phi * c_lam, c_phi * s_lam, s_phi},
          mp_function("mpf", h),
          s_phi,
          c_phi,
          s_lam,
          c_lam};
}

}  // namespace

V orv_enu_offset(const V& E, const V& lat0, const V& lon0, const V& h0, const V& lat, const V& lon, const V& h) {
  const WorkingDigits digits(30);
  const V pi = V::take(mp_constant("pi"));
  const PrecisePoint O = ecef_precise(E, lat0, lon0, h0, pi);
  const PrecisePoint P = ecef_precise(E, lat, lon, h, pi);
  const auto gap = [&](int i) { return (P.foot[i] - O.foot[i]) + (P.H * P.up[i] - O.H * O.up[i]); };
  const V dx = gap(0);
  const V dy = gap(1);
  const V dz = gap(2);
  const auto rounded = [&](const V& e, const V& n, const V& u) {
    return tuple_of(float_of(e), float_of(n), float_of(u), tuple_of(float_of(dx), float_of(dy), float_of(dz)));
  };
  // On the origin's own vertical the offset is straight up or down: the rotation of (h − h0) times the
  // up vector would leave 1e-31 of it east and north, an arbitrary azimuth for a point overhead.
  if (lat == lat0 && orv_wrap_longitude(lon) == orv_wrap_longitude(lon0)) return rounded(V(0.0), V(0.0), P.H - O.H);
  const V e = (-O.s_lam) * dx + O.c_lam * dy;
  const V n = ((-O.s_phi) * O.c_lam) * dx + ((-O.s_phi) * O.s_lam) * dy + O.c_phi * dz;
  const V u = (O.c_phi * O.c_lam) * dx + (O.c_phi * O.s_lam) * dy + O.s_phi * dz;
  return rounded(e, n, u);
}

V orv_enu_rotation(const V& lat0, const V& lon0) {
  const auto [s_phi, c_phi] = unpack<2>(orv_sincos_degrees_precise(lat0));
  const auto [s_lam, c_lam] = unpack<2>(orv_sincos_degrees_precise(lon0));
  const V east = list_of(-s_lam, c_lam, 0.0);
  const V north = list_of((-s_phi) * c_lam, (-s_phi) * s_lam, c_phi);
  const V up = list_of(c_phi * c_lam, c_phi * s_lam, s_phi);
  return list_of(east, north, up);
}

}  // namespace telvar::model
