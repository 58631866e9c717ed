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
// --- Conversions ---
// --- ENU rotation ---
#include "kernels/frames.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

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
  const V s = float_of(mp_function("sin", r));
  const V c = float_of(mp_function("cos", r));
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
// Closer than this to the polar axis (metres) the longitude is undefined.
constexpr double k_polar_axis_distance_m = 0.001;
// The latitude iteration: at most this many passes, done once a pass moves φ by less than the
// tolerance (radians).
constexpr int k_ecef_latitude_passes = 100;
constexpr double k_ecef_latitude_tolerance = 1e-16;
}  // namespace

V orv_geodetic_from_ecef(const V& E, const V& X, const V& Y, const V& Z) {
  const V p = hypot(X, Y);
  orv_require(V(k_polar_axis_distance_m) < p, "the point lies on the polar axis: its longitude is undefined");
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

PrecisePoint ecef_precise(const V& E, const V& lat, const V& lon, const V& h, const V& pi) {
  const V phi = mp_function("mpf", lat) * pi / 180;
  // Wrapped first (exactly), so that 10 and 370 degrees are one position to the last digit.
  const V lam = mp_function("mpf", orv_wrap_longitude(lon)) * pi / 180;
  const V s_phi = mp_function("sin", phi);
  const V c_phi = mp_function("cos", phi);
  const V s_lam = mp_function("sin", lam);
  const V c_lam = mp_function("cos", lam);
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
