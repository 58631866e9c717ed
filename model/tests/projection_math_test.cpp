// Projection mathematics of the model: transverse Mercator series, forward and inverse; UTM zones,
// bands and grid alphabets; Earth-centred and local frames; conic set-ups; the Tissot core.
// Reference numbers come from independent computations made once with python3 and mpmath at 40
// digits (the transverse Mercator values from the exact conformal map: the meridian distance
// continued analytically to the complex isometric latitude, not from the series).
//
// --- Helpers ---
// --- Transverse Mercator series ---
// --- Transverse Mercator forward ---
// --- Transverse Mercator inverse ---
// --- UTM zones, bands and alphabets ---
// --- Earth-centred and local frames ---
// --- Conic set-ups ---
// --- Tissot core ---
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kernels/conic.h"
#include "formula/constants.h"
#include "kernels/ellipsoid.h"
#include "kernels/frames.h"
#include "kernels/latitudes.h"
#include "kernels/radii.h"
#include "kernels/tissot.h"
#include "kernels/transverse_mercator.h"
#include "kernels/utm.h"
#include "mpmath/pympf.h"

namespace telvar::model {
namespace {

// --- Helpers ---

constexpr double k_deg = 0.017453292519943295;
constexpr double k_pi = 3.141592653589793;

// The value of a kernel call; a raise fails the test and gives None.
template <class F>
V ok(F&& body) {
  PyResult r = run_guarded(body);
  if (!r) {
    ADD_FAILURE() << "raised: " << r.error().message;
    // ADD_FAILURE records the failure without leaving the test, so a value must still be returned;
    // None stands in for it.
    return V();
  }
  return V(std::move(r).value());
}

// The error of a kernel call that must fail.
template <class F>
PyError fails(F&& body) {
  PyResult r = run_guarded(body);
  if (r) {
    ADD_FAILURE() << "no error";
    return {PyErrorKind::Other, "no error"};
  }
  return r.error();
}

// The items of a tuple or list of Floats as doubles.
std::vector<double> floats(const V& seq) {
  std::vector<double> out;
  // The lambda lets tuples and lists share one loop, although their items are reached through
  // different accessors.
  const auto read = [&](std::span<const PyValue> items) {
    for (const PyValue& v : items) {
      EXPECT_TRUE(v.is_float()) << py_type_name(v.kind());
      // NAN keeps the positions of the remaining items when one is not a Float, and since NAN
      // equals nothing, a later comparison of that item fails too. For a value that is neither
      // tuple nor list the result is empty, which is why several tests assert the size before
      // indexing.
      out.push_back(v.is_float() ? v.as_float() : NAN);
    }
  };
  if (seq.py().is_tuple()) read(seq.py().tuple_items());
  else if (seq.py().is_list()) read(*seq.py().items_read());
  else ADD_FAILURE() << "not a tuple or list";
  return out;
}

// Insists on a Float: an int result is reported even where its number would match.
double f64(const V& v) {
  EXPECT_TRUE(v.py().is_float());
  return v.py().as_float();
}

V wgs84() { return ok([] { return orv_ellipsoid(V::str("WGS84")); }); }
V grs80() { return ok([] { return orv_ellipsoid(V::str("GRS80")); }); }

// --- Transverse Mercator series ---

TEST(TmSeries, SphereGivesZeroCoefficientsAndUnitFactor) {
  // On a sphere n is 0, and both series are polynomials in n without a constant term, so the
  // twelve coefficients vanish exactly and the factor is exactly 1. That allows EXPECT_EQ rather
  // than a tolerance here.
  const V s = ok([] { return orv_tm_series_coefficients(0.0); });
  ASSERT_EQ(as_i64(len(s)), 3);
  for (int i = 0; i < 2; ++i) {
    const std::vector<double> coefficients = floats(s[i]);
    EXPECT_EQ(coefficients, std::vector<double>(6, 0.0));
  }
  EXPECT_EQ(f64(s[2]), 1.0);
}

TEST(TmSeries, Wgs84CoefficientsAndRectifyingRadius) {
  const V E = wgs84();
  // The result is a triple: the six alpha of the forward series, the six beta of the inverse
  // series, and the rectifying radius divided by the semi-major axis.
  const V s = ok([&] { return orv_tm_series_coefficients(E["n"]); });
  // The polynomials evaluated in double precision, term by term as written.
  const double alpha[] = {0.0008377318206244698, 7.608527773572307e-07, 1.1976455033294527e-09,
                          2.4291706072013587e-12, 5.711757677865804e-15, 1.4911177312583895e-17};
  const double beta[] = {0.0008377321640579488, 5.905870152220203e-08, 1.673482665283997e-10,
                         2.1647980400627056e-13, 3.787978046168605e-16, 7.2487488906941545e-19};
  const std::vector<double> a = floats(s[0]), b = floats(s[1]);
  // The sizes are asserted, not just expected, because the loop below indexes six items of both
  // vectors.
  ASSERT_EQ(a.size(), 6u);
  ASSERT_EQ(b.size(), 6u);
  for (int j = 0; j < 6; ++j) {
    EXPECT_DOUBLE_EQ(a[j], alpha[j]) << "alpha " << j + 1;
    EXPECT_DOUBLE_EQ(b[j], beta[j]) << "beta " << j + 1;
  }
  EXPECT_DOUBLE_EQ(f64(s[2]), 0.9983242984312529);
  // A a pi/2 is the quarter meridian: by quadrature of M(phi), and by the meridian series.
  const double quarter = f64(s[2]) * 6378137.0 * k_pi / 2;
  // The factor is relative to the semi-major axis: 0.9983242984 * 6378137 gives a radius of about
  // 6367449.146 m, and a quarter turn of that is 10001965.729 m.
  EXPECT_NEAR(quarter, 10001965.7293127228, 1e-6);
  EXPECT_NEAR(quarter, f64(ok([&] { return orv_meridian_distance(E, k_pi / 2); })), 1e-6);
}

// Applies the alpha series to an angle and then the beta series to the result. Both stop at the
// sixth power of n, so what remains is of order n^7, which for n = 0.01 is 1e-14; hence the bound
// of 1e-13. This n is larger than an Earth ellipsoid's, about 0.00168, so a wrong high-order term
// shows up more clearly.
TEST(TmSeries, BetaUndoesAlphaToSeventhOrder) {
  const V s = ok([] { return orv_tm_series_coefficients(0.01); });
  const std::vector<double> alpha = floats(s[0]), beta = floats(s[1]);
  for (double xip = 0.0; xip <= k_pi / 2; xip += k_pi / 64) {
    double xi = xip;
    // The sines take the starting angle xip, not the running sum xi; the inverse loop likewise
    // uses the finished xi and not back. Using the running sum would evaluate a different series.
    for (int j = 1; j <= 6; ++j) xi += alpha[j - 1] * std::sin(2 * j * xip);
    double back = xi;
    for (int j = 1; j <= 6; ++j) back -= beta[j - 1] * std::sin(2 * j * xi);
    EXPECT_NEAR(back, xip, 1e-13) << xip;
  }
}

// --- Transverse Mercator forward ---

struct TmCase {
  double lat, lam;                 // degrees
  double northing, easting;        // metres at unit scale
  double gamma, k;                 // radians, none
};

// WGS84, from the exact conformal map (see the file's head).
const TmCase kTmExact[] = {
    {52.2, -2.88, 5789508.82865105159, -196889.441447434042, -0.0397301850483989245, 1.000475704887674},
    {-33.9, 2.5, -3755384.3656949418, 231260.204497744335, -0.02434701429157868, 1.00065907784001843},
    {0.0, 3.0, 0.0, 334112.201800180526, 0.0, 1.0013816141533346},
    {80.0, -9.5, 8900153.49875504916, -183445.345255767332, -0.163332230995980794, 1.00041103632575339},
    {10.0, 10.0, 1122677.35385455917, 1101695.90525448984, 0.0306153473079193076, 1.01505071539459446},
};

// The kernel takes radians and returns northing, easting, convergence and scale in that order,
// northing first. The rows cover both hemispheres, both sides of the central meridian, the equator
// and a point 10 degrees out, where the truncated series is under the greatest strain.
TEST(TmForward, MatchesTheExactConformalMap) {
  const V E = wgs84();
  for (const TmCase& c : kTmExact) {
    const std::vector<double> r = floats(ok([&] { return orv_tm_forward(E, c.lat * k_deg, c.lam * k_deg); }));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_NEAR(r[0], c.northing, 1e-8) << c.lat << " " << c.lam;
    EXPECT_NEAR(r[1], c.easting, 1e-8) << c.lat << " " << c.lam;
    EXPECT_NEAR(r[2], c.gamma, 1e-14) << c.lat << " " << c.lam;
    EXPECT_NEAR(r[3], c.k, 1e-14) << c.lat << " " << c.lam;
  }
  // GRS80 differs from WGS84 in the flattening's ninth digit: a tenth of a millimetre here.
  const std::vector<double> g = floats(ok([] { return orv_tm_forward(grs80(), 52.2 * k_deg, -2.88 * k_deg); }));
  // The WGS84 northing of the same point is larger by 0.000124 m, over a hundred times the
  // tolerance, so using the wrong ellipsoid would fail here. The easting differs by about 2e-6 m,
  // twice the tolerance.
  EXPECT_NEAR(g[0], 5789508.828527154, 1e-6);
  EXPECT_NEAR(g[1], -196889.4414494564, 1e-6);
}

TEST(TmForward, CentralMeridianIsTheMeridianArc) {
  const V E = wgs84();
  for (double lat : {0.0, 45.0, -60.0, 89.0}) {
    const std::vector<double> r = floats(ok([&] { return orv_tm_forward(E, lat * k_deg, 0.0); }));
    // The meridian distance comes from another kernel, so the two results check one another to a
    // micrometre.
    const double m = f64(ok([&] { return orv_meridian_distance(E, lat * k_deg); }));
    EXPECT_NEAR(r[0], m, 1e-6) << lat;
    // Easting and convergence must be exactly zero for lam = 0: any residue would mean that a term
    // not odd in lam had crept in.
    EXPECT_EQ(r[1], 0.0) << lat;
    EXPECT_EQ(r[2], 0.0) << lat;
    EXPECT_NEAR(r[3], 1.0, 1e-15) << lat;
  }
  // By quadrature of the meridional radius to 45 degrees.
  EXPECT_NEAR(f64(ok([&] { return orv_tm_forward(E, 45.0 * k_deg, 0.0); })[0]), 4984944.37797774351, 1e-6);
}

TEST(TmForward, SymmetricInLatitudeAndLongitude) {
  const V E = wgs84();
  const auto at = [&](double lat, double lam) {
    return floats(ok([&] { return orv_tm_forward(E, lat * k_deg, lam * k_deg); }));
  };
  // The base point has positive latitude and longitude; the other two each flip one sign, so a
  // sign error can be traced to one argument.
  const std::vector<double> base = at(52.2, 2.88), west = at(52.2, -2.88), south = at(-52.2, 2.88);
  // Flipping the longitude negates easting and convergence and keeps northing and scale. Flipping
  // the latitude, below, negates northing and convergence and keeps easting and scale.
  EXPECT_DOUBLE_EQ(west[0], base[0]);
  EXPECT_DOUBLE_EQ(west[1], -base[1]);
  EXPECT_DOUBLE_EQ(west[2], -base[2]);
  EXPECT_DOUBLE_EQ(west[3], base[3]);
  EXPECT_DOUBLE_EQ(south[0], -base[0]);
  EXPECT_DOUBLE_EQ(south[1], base[1]);
  EXPECT_DOUBLE_EQ(south[2], -base[2]);
  EXPECT_DOUBLE_EQ(south[3], base[3]);
  EXPECT_GT(base[2], 0.0);  // gamma has the sign of lam * phi
  EXPECT_LT(at(52.2, 1.0)[3], base[3]);  // k grows away from the central meridian
}

TEST(TmForward, PassesRuntimeErrorsOn) {
  // A string where a number is expected must surface as a Type error from the arithmetic, not be
  // turned into a result.
  const PyError e = fails([] { return orv_tm_forward(wgs84(), V::str("north"), 0.0); });
  EXPECT_EQ(e.kind, PyErrorKind::Type);
  // A dictionary with just the entry a stands in for an ellipsoid here, and the lookup of another
  // entry fails with Key.
  EXPECT_EQ(fails([] { return orv_tm_forward(dict_of({{"a", 1.0}}), 0.0, 0.0); }).kind, PyErrorKind::Key);
}

// --- Transverse Mercator inverse ---

TEST(TmInverse, UndoesTheForwardWithinTenDegrees) {
  // Runs 84 round trips, 7 latitudes by 6 longitudes on two ellipsoids. The forward result stays a
  // runtime value and its items go straight into the inverse. The bound of 1e-9 degrees is about
  // 0.1 mm on the ground.
  for (const V& E : {wgs84(), grs80()}) {
    for (double lat : {-80.0, -45.0, 0.0, 0.5, 30.0, 52.2, 84.0}) {
      for (double lam : {-10.0, -2.88, 0.0, 3.0, 7.0, 10.0}) {
        const V fwd = ok([&] { return orv_tm_forward(E, lat * k_deg, lam * k_deg); });
        const std::vector<double> r = floats(ok([&] { return orv_tm_inverse(E, fwd[0], fwd[1]); }));
        EXPECT_NEAR(r[0] / k_deg, lat, 1e-9) << lat << " " << lam;
        EXPECT_NEAR(r[1] / k_deg, lam, 1e-9) << lat << " " << lam;
      }
    }
  }
}

TEST(TmInverse, OriginSignsAndThePole) {
  const V E = wgs84();
  // The arguments are northing first, then easting, matching the order in which the forward
  // returns them.
  const auto inv = [&](double y, double x) { return floats(ok([&] { return orv_tm_inverse(E, y, x); })); };
  const std::vector<double> origin = inv(0.0, 0.0);
  EXPECT_EQ(origin[0], 0.0);
  EXPECT_EQ(origin[1], 0.0);

  // The inverse is odd under a half turn about the origin: negating both coordinates negates both
  // angles.
  const std::vector<double> p = inv(5789508.8, -196889.4), mirror = inv(-5789508.8, 196889.4);
  EXPECT_DOUBLE_EQ(mirror[0], -p[0]);
  EXPECT_DOUBLE_EQ(mirror[1], -p[1]);

  const double A = f64(ok([&] { return orv_tm_series_coefficients(E["n"]); })[2]);
  // This northing is the quarter meridian at unit scale, so the rectifying angle is pi/2 and the
  // latitude must come out as the pole.
  const std::vector<double> pole = inv(A * 6378137.0 * k_pi / 2, 0.0);
  EXPECT_NEAR(pole[0], k_pi / 2, 1e-12);
  EXPECT_EQ(pole[1], 0.0);
  // Past the quarter meridian the series continues over the pole to the far meridian.
  const std::vector<double> over = inv(10000000.0 / 0.9996, 0.0);
  EXPECT_EQ(over[1], k_pi);
  EXPECT_LT(over[0], k_pi / 2);
}

// --- UTM zones, bands and alphabets ---

TEST(UtmZone, RegularZonesAndTheExceptions) {
  struct Case { double lat, lon; std::int64_t zone; };
  const Case cases[] = {
      {0, 180, 1},     {0, -180, 1},      {0, 540, 1},      {0, -540, 1},  {0, 179.999, 60},
      {0, 0, 31},      {0, -0.0001, 30},  {0, -177, 1},     {0, -174, 2},
      {56, 3, 32},     {63.999, 11.999, 32}, {64, 5, 31},   {60, 2.999, 31}, {60, 12, 33},  // Norway
      {72, 8.999, 31}, {84, 9, 33},       {84, 41.999, 37}, {80, 42, 38},  {71.999, 10, 32},
      {78, -1, 30},    {75, 25, 35},      {80, 20, 33},                                      // Svalbard
  };
  // The regular zone is floor((lon + 180) / 6) + 1 after wrapping, so 180 counts as -180 and gives
  // 1, while 179.999 gives 60. The exceptions depart from it: at latitude 60, longitude 3 to below
  // 12 belongs to zone 32, and at latitude 80, longitude 20 gives 33 where the rule would give 34.
  // The rows sit on both sides of these edges, with latitude 84 still inside.
  for (const Case& c : cases) {
    const V z = ok([&] { return orv_utm_zone_number(c.lat, c.lon); });
    // The zone has to be an int, not a Float of equal value; asserting it first also guards the
    // as_int below.
    ASSERT_TRUE(z.py().is_int()) << c.lat << " " << c.lon;
    EXPECT_EQ(z.py().as_int(), c.zone) << c.lat << " " << c.lon;
  }
  // None is the wrong type, whereas NaN is a Float with an unusable value, so the two failures
  // differ in kind.
  EXPECT_EQ(fails([] { return orv_utm_zone_number(V(), 10.0); }).kind, PyErrorKind::Type);
  EXPECT_EQ(fails([] { return orv_utm_zone_number(10.0, NAN); }).kind, PyErrorKind::Value);
}

TEST(UtmZone, BandLetters) {
  // The value is kept in a local because text is a view of its characters.
  const V letters = orv_utm_band_letters();
  const std::string_view text = letters.py().str_view();
  // The reader's rule: the letter at int((lat + 80) // 8).
  const auto band = [&](double lat) { return text[static_cast<std::size_t>(std::floor((lat + 80) / 8))]; };
  struct Case { double lat; char letter; };
  const Case cases[] = {{-80, 'C'}, {-72.0001, 'C'}, {-72, 'D'}, {-0.0001, 'M'}, {0, 'N'},
                        {71.999, 'W'}, {72, 'X'}, {79.999, 'X'}, {80, 'X'}, {84, 'X'}};
  for (const Case& c : cases) EXPECT_EQ(band(c.lat), c.letter) << c.lat;
}

TEST(UtmZone, GridAlphabetsArePerThreadConstants) {
  EXPECT_EQ(orv_utm_band_letters().py().str_view(), "CDEFGHJKLMNPQRSTUVWXX");
  EXPECT_EQ(orv_mgrs_row_letters().py().str_view(), "ABCDEFGHJKLMNPQRSTUV");
  EXPECT_EQ(orv_geohash_alphabet().py().str_view(), "0123456789bcdefghjkmnpqrstuvwxyz");
  const V sets = orv_mgrs_column_sets();
  ASSERT_TRUE(sets.py().is_list());
  const char* expected[] = {"ABCDEFGH", "JKLMNPQR", "STUVWXYZ"};
  const auto items = sets.py().items_read();
  ASSERT_EQ(items->size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ((*items)[i].str_view(), expected[i]);
  EXPECT_EQ(f64(orv_web_mercator_radius()), 6378137.0);

  // Compares identity, not equality: repeated calls on one thread must hand back the same object.
  EXPECT_TRUE(orv_utm_band_letters().py().same_object(orv_utm_band_letters().py()));
  EXPECT_TRUE(orv_mgrs_column_sets().py().same_object(sets.py()));
  // Another thread builds its own, equal value; runtime values stay on their thread.
  bool other_equal = false;
  // The comparison runs inside the new thread and just the bool leaves it, so no runtime value
  // crosses over. The join completes before other_equal is read, which makes the plain bool
  // sufficient.
  std::thread([&] { other_equal = orv_geohash_alphabet().py().str_view() == "0123456789bcdefghjkmnpqrstuvwxyz"; })
      .join();
  EXPECT_TRUE(other_equal);
}

// --- Earth-centred and local frames ---

TEST(Frames, PreciseSineAndCosineOfRightAngles) {
  // The kernel raises the mpmath working precision while it runs. That setting outlives the call,
  // so it is noted here and compared after both the successful calls and the failing one.
  const std::uint64_t before = mp_prec_get();
  const std::vector<double> right = floats(ok([] { return orv_sincos_degrees_precise(90); }));
  EXPECT_EQ(right[0], 1.0);
  EXPECT_LT(std::fabs(right[1]), 1e-29);  // the double cos(pi/2) is 6.1e-17
  const std::vector<double> half = floats(ok([] { return orv_sincos_degrees_precise(180.0); }));
  EXPECT_LT(std::fabs(half[0]), 1e-29);
  EXPECT_EQ(half[1], -1.0);
  const std::vector<double> some = floats(ok([] { return orv_sincos_degrees_precise(52.2); }));
  // At an ordinary angle the rounded result should agree with the library sine to a few units in
  // the last place, even though the library works from an already rounded radian value.
  EXPECT_DOUBLE_EQ(some[0], std::sin(52.2 * k_deg));
  EXPECT_DOUBLE_EQ(some[1], std::cos(52.2 * k_deg));
  EXPECT_EQ(mp_prec_get(), before);
  // A failure inside puts the precision back too.
  EXPECT_EQ(fails([] { return orv_sincos_degrees_precise(V::str("x")); }).kind, PyErrorKind::Value);
  EXPECT_EQ(mp_prec_get(), before);
}

TEST(Frames, GeodeticToEcefAndBack) {
  const V E = wgs84();
  struct Case { double lat, lon, h, X, Y, Z; };
  const Case cases[] = {
      {52.2, 0.12, 100, 3917453.0149928499128, 8204.7064050831672671, 5016552.5648455033117},
      {-33.9, 151.2, -50.5, -4643909.2964791852277, 2553010.7401006872401, -3537217.1817772526211},
  };
  for (const Case& c : cases) {
    // Angles are in degrees here, unlike the radians of the transverse Mercator kernels. The
    // triple is kept as a runtime value so that the inverse receives exactly what the forward
    // produced.
    const V xyz = ok([&] { return orv_ecef_from_geodetic(E, c.lat, c.lon, c.h); });
    const std::vector<double> r = floats(xyz);
    EXPECT_NEAR(r[0], c.X, 1e-7) << c.lat;
    EXPECT_NEAR(r[1], c.Y, 1e-7) << c.lat;
    EXPECT_NEAR(r[2], c.Z, 1e-7) << c.lat;
    const std::vector<double> g = floats(ok([&] { return orv_geodetic_from_ecef(E, xyz[0], xyz[1], xyz[2]); }));
    // 1e-12 degrees is about a tenth of a micrometre on the ground, tighter than the micrometre
    // allowed for the height.
    EXPECT_NEAR(g[0], c.lat, 1e-12) << c.lat;
    EXPECT_NEAR(g[1], c.lon, 1e-12) << c.lat;
    EXPECT_NEAR(g[2], c.h, 1e-6) << c.lat;
  }
  // At a pole X and Y vanish to the 30-digit precision, and Z is the semi-minor axis.
  const std::vector<double> pole = floats(ok([&] { return orv_ecef_from_geodetic(E, 90, 0, 0); }));
  // With the double cosine of pi/2, 6.1e-17, X would be near 4e-10 m, so this bound fails if the
  // precise sine and cosine are no longer used.
  EXPECT_LT(std::fabs(pole[0]), 1e-20);
  EXPECT_LT(std::fabs(pole[1]), 1e-20);
  EXPECT_NEAR(pole[2], f64(E["b"]), 1e-8);
}

TEST(Frames, EcefOnTheEquatorAndNearTheAxis) {
  const V E = wgs84();
  // X is the semi-major axis plus 100 m, so the height must be exactly 100. The negative zero in Y
  // probes the sign of the longitude.
  const std::vector<double> eq = floats(ok([&] { return orv_geodetic_from_ecef(E, 6378237.0, -0.0, 0.0); }));
  EXPECT_EQ(eq[0], 0.0);
  EXPECT_EQ(eq[1], 0.0);
  EXPECT_FALSE(std::signbit(eq[1]));  // atan2(-0.0, X) is -0.0; the longitude is 0.0
  EXPECT_EQ(eq[2], 100.0);

  const char* axis = "the point lies on the polar axis: its longitude is undefined";
  EXPECT_EQ(fails([&] { return orv_geodetic_from_ecef(E, 0, 0, 6356752.0); }).message, axis);
  // Negative zero and the southern half of the axis must be refused in the same way.
  EXPECT_EQ(fails([&] { return orv_geodetic_from_ecef(E, -0.0, 0.0, -6356752.0); }).message, axis);
  // Just over a millimetre from the axis the longitude is defined again and the point is accepted.
  // Its latitude is only about 9e-9 degrees short of 90, well within the bound.
  const std::vector<double> near = floats(ok([&] { return orv_geodetic_from_ecef(E, 0.0010001, 0.0, 6356752.0); }));
  EXPECT_NEAR(near[0], 90.0, 1e-6);
}

TEST(Frames, EnuRotation) {
  const std::vector<double> at_origin[] = {
      floats(ok([] { return orv_enu_rotation(0, 0)[0]; })),
      floats(ok([] { return orv_enu_rotation(0, 0)[1]; })),
      floats(ok([] { return orv_enu_rotation(0, 0)[2]; })),
  };
  // The rows are east, north and up. At latitude 0 and longitude 0 the negated sines give -0.0,
  // and those signs are part of the expected result.
  const double expected[3][3] = {{-0.0, 1.0, 0.0}, {-0.0, -0.0, 1.0}, {1.0, 0.0, 0.0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(at_origin[i][j], expected[i][j]) << i << j;
      // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit needs its own check.
      EXPECT_EQ(std::signbit(at_origin[i][j]), std::signbit(expected[i][j])) << i << j;
    }

  // A point 100 m above another is 100 m up in the local frame there.
  const V E = wgs84();
  const std::vector<double> low = floats(ok([&] { return orv_ecef_from_geodetic(E, 52.2, 0.12, 0.0); }));
  const std::vector<double> high = floats(ok([&] { return orv_ecef_from_geodetic(E, 52.2, 0.12, 100.0); }));
  const V R = ok([] { return orv_enu_rotation(52.2, 0.12); });
  double enu[3];
  for (int i = 0; i < 3; ++i) {
    const std::vector<double> row = floats(R[i]);
    // Multiplies the rotation by the Earth-centred difference of the two points, row by row,
    // giving its east, north and up parts.
    enu[i] = row[0] * (high[0] - low[0]) + row[1] * (high[1] - low[1]) + row[2] * (high[2] - low[2]);
  }
  EXPECT_NEAR(enu[0], 0.0, 1e-9);
  EXPECT_NEAR(enu[1], 0.0, 1e-9);
  EXPECT_NEAR(enu[2], 100.0, 1e-9);
}

TEST(Frames, GeodeticPointChecks) {
  struct Case { double lat, lon, h; const char* prefix; const char* message; };  // "" passes
  const Case cases[] = {
      {90, 0, 0, "", ""},
      {-90, 540, 0, "the origin's ", ""},
      {91, 0, 0, "the origin's ", "the origin's lat must lie between -90 and 90 degrees"},
      {NAN, 0, 0, "", "lat must be a finite number"},
      {0, 540.5, 0, "", "lon must be a longitude in degrees (-540 to 540)"},
      {0, 0, INFINITY, "the origin's ", "the origin's h must be a finite number"},
      {0, 0, -100000.0, "", ""},
      {0, 0, 100000000.0, "", ""},
      {0, 0, -100000.01, "", "the height must lie between -100 km and 100000 km"},
      {0, 0, 100000000.1, "", "the height must lie between -100 km and 100000 km"},
  };
  // The limits themselves pass: latitude 90, longitude 540, and heights of -100000 and 100000000
  // m. The prefix goes in front of the name of the offending input, as the rows for the origin
  // show.
  for (const Case& c : cases) {
    // The check is run for its raise alone, so the lambda returns None to give run_guarded a
    // value.
    PyResult r = run_guarded([&] {
      orv_check_geodetic_point(c.lat, c.lon, c.h, c.prefix);
      return V();
    });
    if (*c.message == '\0') {
      EXPECT_TRUE(r) << c.lat << " " << c.lon << " " << c.h;
    } else {
      ASSERT_FALSE(r) << c.message;
      EXPECT_EQ(r.error().kind, PyErrorKind::Value);
      EXPECT_EQ(r.error().message, c.message);
    }
  }
}

// --- Conic set-ups ---

V setup(bool albers, const V& E, double lat1, double lat2, double lat0) {
  // Both set-ups take the same arguments and put n, the constant and the radius function rho at
  // positions 0 to 2, which lets the tests below treat them alike.
  return ok([&] { return albers ? orv_albers_setup(E, lat1, lat2, lat0) : orv_lcc_setup(E, lat1, lat2, lat0); });
}

// The radius of a parallel divided by the semi-major axis, worked out here without the kernels so
// that it can serve as an independent check.
double m_of(double e2, double phi) { return std::cos(phi) / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi)); }

TEST(ConicSetup, SecantConesMeetTheirParallels) {
  const V E = wgs84();
  const double a = 6378137.0, e2 = f64(E["e2"]);
  struct Case { bool albers; double lat1, lat2, n, constant; };
  // Three pairs of parallels go through both projections: northern, southern, and one straddling
  // the equator. The sign of n follows the parallel farther from the equator, so 60 and -30 give a
  // positive n.
  const Case cases[] = {
      {true, 29.5, 45.5, 0.602902769065437, 1.349182031570957},
      {false, 33, 45, 0.6304962513886964, 1.952412414870064},
      {true, -20, -50, -0.5542551098799439, 1.260505762330768},
      {false, -20, -50, -0.5804839922200549, -1.9889858474583986},
      {true, 60, -30, 0.18377763847502282, 0.568505958493468},
      {false, 60, -30, 0.29488161254998807, 2.5022368534300283},
  };
  for (const Case& c : cases) {
    const V s = setup(c.albers, E, c.lat1, c.lat2, 0);
    // Albers returns five items, among them the functions m and q at positions 3 and 4; Lambert
    // returns four.
    EXPECT_EQ(as_i64(len(s)), c.albers ? 5 : 4);
    const double n = f64(s[0]);
    EXPECT_NEAR(n, c.n, 1e-15) << c.lat1 << " " << c.lat2;
    EXPECT_NEAR(f64(s[1]), c.constant, 2e-15) << c.lat1 << " " << c.lat2;
    const V rho = s[2];
    for (double lat : {c.lat1, c.lat2}) {
      const double r = f64(ok([&] { return rho(lat * k_deg); }));
      // On a standard parallel the scale is 1, which means n rho = a m. For a southern cone rho
      // and n are both negative, so the ratio stays positive.
      EXPECT_NEAR(r / (a * m_of(e2, lat * k_deg) / n), 1.0, 1e-13) << lat;
    }
    for (double lat : {-89.0, -30.0, 0.0, 45.0, 89.0})  // rho has the sign of n everywhere
      EXPECT_EQ(std::signbit(f64(ok([&] { return rho(lat * k_deg); }))), std::signbit(n)) << lat;
  }
}

TEST(ConicSetup, TangentConeAndExactConstants) {
  const V E = wgs84();
  const double phi = 40 * k_deg;
  const double N = f64(ok([&] { return orv_prime_vertical_radius(E, phi); }));
  for (bool albers : {true, false}) {
    const V s = setup(albers, E, 40, 40, 10);
    // With both parallels equal the cone touches the ellipsoid along one of them, where n =
    // sin(phi) and rho = N / tan(phi).
    EXPECT_DOUBLE_EQ(f64(s[0]), std::sin(phi));
    EXPECT_NEAR(f64(ok([&] { return s[2](phi); })) / (N / std::tan(phi)), 1.0, 1e-14);
    // Within 1e-10 degrees only lat1 counts; beyond it the secant formula takes over.
    const V near = setup(albers, E, 40, 40 + 5e-11, 0);
    EXPECT_EQ(f64(near[0]), f64(s[0]));
    const V apart = setup(albers, E, 40, 40 + 1e-9, 0);
    EXPECT_NE(f64(apart[0]), f64(s[0]));
    // The secant formula divides two differences that nearly cancel when the parallels are 1e-9
    // degrees apart. Rounding then dominates the quotient, hence the loose 1e-4.
    EXPECT_NEAR(f64(apart[0]), f64(s[0]), 1e-4);
    // The origin latitude is only checked.
    const V other = setup(albers, E, 40, 40, -60);
    EXPECT_EQ(f64(other[0]), f64(s[0]));
    EXPECT_EQ(f64(other[1]), f64(s[1]));
  }
  // m(0) = 1 and q(0) = 0, so a parallel on the equator gives C = 1 exactly.
  const V s = setup(true, E, 0, 30, 0);
  // The constant is C = m1^2 + n q1, which for lat1 = 0 is 1 + n * 0, whatever n is.
  EXPECT_EQ(f64(s[1]), 1.0);
  EXPECT_EQ(f64(ok([&] { return s[3](0.0); })), 1.0);
  EXPECT_EQ(f64(ok([&] { return s[4](0.5); })), f64(ok([&] { return orv_authalic_q(E, 0.5); })));
  EXPECT_EQ(fails([&] { return s[3](); }).kind, PyErrorKind::Type);  // phi is None
}

TEST(ConicSetup, ChecksTheLatitudes) {
  const char* symmetric = "the standard parallels must not be symmetric about the equator";
  struct Case { double lat1, lat2, lat0; const char* message; };  // "" passes
  // The rows also fix the order of the checks: 90 is reported as not strictly inside the poles
  // before the 89-degree limit is considered, while 89 itself passes. Parallels whose sum is 5e-7
  // degrees count as symmetric and those with a sum of 2e-6 do not; for symmetric ones n would be
  // 0, and rho divides by n.
  const Case cases[] = {
      {30, -30, 0, symmetric},
      {30, -29.9999995, 0, symmetric},
      {30, -29.999998, 0, ""},
      {89, 10, 0, ""},
      {89.5, 10, 0, "lat1 must lie within 89 degrees of the equator"},
      {90, 10, 0, "lat1 must lie strictly between -90 and 90 degrees"},
      {10, -95, 0, "lat2 must lie strictly between -90 and 90 degrees"},
      {10, 20, 89.5, "lat0 must lie within 89 degrees of the equator"},
      {NAN, 20, 0, "lat1 must be a finite number"},
      {89.5, 10, NAN, "lat1 must lie within 89 degrees of the equator"},  // the first failure wins
  };
  const V E = wgs84();
  // Both set-ups must refuse the same inputs with the same words.
  for (bool albers : {true, false})
    for (const Case& c : cases) {
      PyResult r = run_guarded([&] {
        return albers ? orv_albers_setup(E, c.lat1, c.lat2, c.lat0) : orv_lcc_setup(E, c.lat1, c.lat2, c.lat0);
      });
      if (*c.message == '\0') {
        EXPECT_TRUE(r) << c.lat1 << " " << c.lat2 << " " << c.lat0;
      } else {
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(r.error().kind, PyErrorKind::Value);
        EXPECT_EQ(r.error().message, c.message);
      }
    }
}

// --- Tissot core ---

TEST(TissotCore, DerivativesOfEachProjection) {
  // The four derivatives are in the order x_lam, y_lam, x_phi, y_phi. The second is 0 throughout
  // because y depends on latitude alone in these projections. For the sinusoidal row x = lam
  // cos(phi), so x_phi at 60, 90 is -(pi/2) * 0.8660 = -1.3603.
  struct Case { const char* projection; double lat, lon; double d[4]; };
  // The Mollweide x_lam on the equator, about 0.9003. Its product with the y_phi of that row, pi
  // sqrt(2) / 4, is 1, as equal area demands.
  const double c = 2 * std::sqrt(2.0) / k_pi;
  const Case cases[] = {
      {"mercator", 60, 0, {1.0, 0.0, 0.0, 2.0}},
      {"equirectangular", 37, -120, {1.0, 0.0, 0.0, 1.0}},
      {"cylindrical_equal_area", 60, 0, {1.0, 0.0, 0.0, 0.5}},
      {"sinusoidal", 60, 90, {0.5, 0.0, -1.3603495231756633, 1.0}},
      {"mollweide", 0, 0, {c, 0.0, -0.0, k_pi * std::sqrt(2.0) / 4}},
      {"mollweide", 45, 30, {0.725571486060883, 0.0, -0.23864414702752643, 0.9745515015004518}},
      {"mollweide", -45, -30, {0.725571486060883, 0.0, -0.23864414702752643, 0.9745515015004518}},
      {"Mollweide", 45, 30, {0.725571486060883, 0.0, -0.23864414702752643, 0.9745515015004518}},
  };
  // The capitalised Mollweide row expects the same numbers as the lower-case one, so that spelling
  // raises no error.
  for (const Case& t : cases) {
    const std::vector<double> d =
        floats(ok([&] { return orv_tissot_core(V::str(t.projection), t.lat * k_deg, t.lon * k_deg); }));
    ASSERT_EQ(d.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(d[i], t.d[i], 1e-15) << t.projection << " " << t.lat << " " << i;
    // Tells the -0.0 of Mollweide at the origin from the 0.0 of the cylindrical projections, which
    // EXPECT_NEAR cannot do.
    EXPECT_EQ(std::signbit(d[2]), std::signbit(t.d[2])) << t.projection << " " << t.lat;
  }
}

TEST(TissotCore, EqualAreaProjectionsKeepArea) {
  for (const char* projection : {"mercator", "cylindrical_equal_area", "sinusoidal", "mollweide"})
    for (double lat : {-80.0, -33.0, 0.0, 12.5, 70.0})
      for (double lon : {-180.0, -20.0, 0.0, 135.0}) {
        const double phi = lat * k_deg;
        const std::vector<double> d = floats(ok([&] { return orv_tissot_core(V::str(projection), phi, lon * k_deg); }));
        // The determinant of the derivatives over cos(phi) is the ratio of map area to area on the
        // unit sphere. The latitudes stop at 80 degrees, so the divisor stays well away from 0.
        const double areal = (d[0] * d[3] - d[2] * d[1]) / std::cos(phi);
        // Mercator is the contrast case, with an areal scale of 1 / cos^2(phi): at 60 degrees 1 *
        // 2 / 0.5 = 4. The string_view makes the comparison look at the characters, not at the
        // pointers.
        const double expected = std::string_view(projection) == "mercator" ? 1 / std::pow(std::cos(phi), 2) : 1.0;
        EXPECT_NEAR(areal / expected, 1.0, 1e-14) << projection << " " << lat << " " << lon;
      }
}

TEST(TissotCore, PolesAndTheProjectionList) {
  // Mollweide at the double nearest pi/2, 6.1e-17 short of the pole: mpmath at 40 digits gives
  // x_lam = c cos(theta) = 1.4772116985279063e-11 and y_phi = 4.1451296397386951e-6 there.
  const std::vector<double> pole = floats(ok([] { return orv_tissot_core(V::str("mollweide"), k_pi / 2, 0.0); }));
  // Near the pole the Mollweide derivative of theta tends to 0 / 0, so finiteness is checked
  // before the values.
  for (const double d : pole) EXPECT_TRUE(std::isfinite(d));
  // The tolerance is relative, 1e-9 of the value: an absolute bound suited to the other rows would
  // tell little about a number near 1e-11.
  EXPECT_NEAR(pole[0], 1.4772116985279063e-11, 1e-9 * 1.4772116985279063e-11);
  EXPECT_NEAR(pole[3], 4.1451296397386951e-6, 1e-9 * 4.1451296397386951e-6);
  // The cosine of the double nearest pi/2 is 6.1e-17, not 0, so y_phi is large, about 1.6e16, but
  // finite.
  EXPECT_GT(f64(ok([] { return orv_tissot_core(V::str("mercator"), k_pi / 2, 0.0); })[3]), 1e16);
  // The sinusoidal x_phi depends on the longitude, so None in its place must raise.
  EXPECT_EQ(fails([] { return orv_tissot_core(V::str("sinusoidal"), 0.5, V()); }).kind, PyErrorKind::Type);

  const V list = orv_tissot_projections();
  ASSERT_TRUE(list.py().is_list());
  const char* names[] = {"mercator", "equirectangular", "cylindrical_equal_area", "sinusoidal", "mollweide"};
  const auto items = list.py().items_read();
  ASSERT_EQ(items->size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ((*items)[i].str_view(), names[i]);
  // As with the grid alphabets, repeated calls on one thread return the same list object.
  EXPECT_TRUE(orv_tissot_projections().py().same_object(list.py()));
}

}  // namespace
}  // namespace telvar::model
