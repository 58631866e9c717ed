// The transverse Mercator and UTM capabilities through the procedure runner. Reference values:
// GeographicLib 2.1's TransverseMercatorProj with -s (the same sixth-order Krüger series; the exact
// projection agrees to 1e-10 m at these points), the false origin and the latitude of origin applied
// as the capabilities define them; each computed once. The outputs carry 12 significant digits, so
// metres compare to 1e-11 relative and degrees to 1e-9.
//
// --- Transverse Mercator ---
// --- UTM forward ---
// --- UTM inverse ---
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// NaN compares false with everything, so a plain range test written as "refuse if outside" would
// let it through. The refusal tables feed it in to show that a separate finite test catches it,
// or, beside another bad input, to show which check runs first.
constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

// Reads a text output such as the hemisphere. When the result has no outputs, or none of that name
// holding a string, it returns a marker in angle brackets. The marker can't equal an expected "N"
// or "S", so the comparison fails and shows the reason instead of crashing.
std::string text_out(const ProcedureResult& r, std::string_view name) {
  if (!r.is_outputs()) return "<" + output_names(r) + ">";
  for (const auto& [n, value] : r.as_outputs().outputs)
    if (n == name && value.is_string()) return value.as_string();
  return "<no " + std::string(name) + ">";
}

// --- Transverse Mercator ---

struct TmInputs {
  // The tables fill this struct by position, so the order matters: the point's latitude and
  // longitude, then the origin's, then the scale. Swapping two of these doubles still compiles and
  // just tests another point.
  double lat, lon, lat0, lon0, k0;
  const char* ellipsoid;
  double FE, FN;
};

// Sends all eight inputs every time, FE and FN included. A test of absent inputs therefore has to
// call run itself, as OriginAndDefaults does.
ProcedureResult tm(const TmInputs& in) {
  return run("orv_transverse_mercator_forward", {{"lat", num(in.lat)},
                                                 {"lon", num(in.lon)},
                                                 {"lat0", num(in.lat0)},
                                                 {"lon0", num(in.lon0)},
                                                 {"k0", num(in.k0)},
                                                 {"ellipsoid", text(in.ellipsoid)},
                                                 {"FE", num(in.FE)},
                                                 {"FN", num(in.FN)}});
}

// Covers both hemispheres, points east and west of the central meridian, and non-zero false
// origins. In the antimeridian row the raw difference 175 - (-175) = 350 must wrap to -10. That
// point lies west of the meridian, so its x falls below the false easting of 250000.
TEST(ProjectionsTransverseMercator, MatchesGeographicLib) {
  struct Case {
    TmInputs in;
    double x, y, k, gamma;
  };
  const Case cases[] = {
      {{52.2, 0.12, 49, -2, 0.9996012717, "WGS84", 400000, -100000},
       544881.6589961576, 257946.17487731762, 0.9998589503539163, 1.6754179925953199},
      {{-33.9, 18.4, 0, 21, 1.0, "GRS80", 0, 0}, -240512.9835342121, -3755614.200135685, 1.0007128788332735,
       1.450832911528808},
      {{89, 10, 89.9, 0, 0.5, "WGS84", 0, 0}, 9697.2553963378, -49413.961528959684, 0.5000022961218685,
       9.998507686811678},
      // Across the antimeridian: Δλ = -10 exactly, the limit.
      {{10, 175, -30, -175, 0.9999, "GRS80", 250000, 1000000}, -851585.7356646855, 5442346.47258851,
       1.0149492103235465, -1.7541301890726988},
      {{-45.5, -64.25, -89.5, -60, 0.9996, "WGS84", 0, 0}, -332033.8257682078, 4894852.4044332, 1.0009557077257878,
       3.034074295774883},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = tm(c.in);
    // An assertion rather than an expectation: it leaves the test at once if the procedure
    // refused, so the reads below only run on a result with these four outputs in this order.
    ASSERT_EQ(output_names(r), "x y k gamma") << c.in.lat;
    EXPECT_EQ(residual(r), 0.0);
    // Rounding to 12 significant digits shifts a value by at most 5e-12 of its size, so 1e-11
    // leaves room for that and little else. For a y of 5442346 m it allows about 0.05 mm.
    EXPECT_TRUE(near_rel(out(r, "x"), c.x, 1e-11)) << c.in.lat;
    EXPECT_TRUE(near_rel(out(r, "y"), c.y, 1e-11)) << c.in.lat;
    EXPECT_TRUE(near_rel(out(r, "k"), c.k, 1e-11)) << c.in.lat;
    // The convergence gets an absolute tolerance because it passes through zero on the central
    // meridian, where a relative one would shrink to nothing.
    EXPECT_NEAR(out(r, "gamma"), c.gamma, 1e-9) << c.in.lat;
  }
}

TEST(ProjectionsTransverseMercator, OriginAndDefaults) {
  // At the origin: x = FE, y = FN, k = k0 and gamma = +0.0.
  const ProcedureResult r = tm({48.5, 7.25, 48.5, 7.25, 0.9999, "GRS80", 300000, 5000000});
  EXPECT_EQ(out(r, "x"), 300000.0);
  EXPECT_EQ(out(r, "y"), 5000000.0);
  EXPECT_EQ(out(r, "k"), 0.9999);
  EXPECT_EQ(out(r, "gamma"), 0.0);
  // The equality above can't tell -0.0 from 0.0, as the two compare equal, so the sign bit is
  // tested separately.
  EXPECT_FALSE(std::signbit(out(r, "gamma")));
  // Absent FE and FN are 0.0 in both runs.
  const ProcedureResult bare = run("orv_transverse_mercator_forward", {{"lat", num(10)},
                                                                      {"lon", num(3)},
                                                                      {"lat0", num(0)},
                                                                      {"lon0", num(0)},
                                                                      {"k0", num(1)},
                                                                      {"ellipsoid", text("WGS84")}});
  // The same point with explicit zeros. Both runs must agree to the last bit, so exact equality is
  // used and no reference value is needed.
  const ProcedureResult zeros = tm({10, 3, 0, 0, 1, "WGS84", 0, 0});
  EXPECT_EQ(residual(bare), 0.0);
  EXPECT_EQ(out(bare, "x"), out(zeros, "x"));
  EXPECT_EQ(out(bare, "y"), out(zeros, "y"));
  // The limits themselves are accepted.
  EXPECT_EQ(output_names(tm({89, 0, 0, 0, 1, "WGS84", 0, 0})), "x y k gamma");
  // Both limits at once: latitude -89 and a longitude difference of exactly 10 must pass, so the
  // comparisons have to be inclusive.
  EXPECT_EQ(output_names(tm({-89, 10, 0, 0, 1, "WGS84", 0, 0})), "x y k gamma");
  // The latitude of origin may go beyond 89 degrees. Only the point's latitude has that limit,
  // while lat0 just has to stay strictly inside 90.
  EXPECT_EQ(output_names(tm({0, 0, 89.9, 0, 1, "WGS84", 0, 0})), "x y k gamma");
}

// Most rows hold several bad inputs, and the expected message shows which check wins. The order
// fixed here is ellipsoid, lat, lat0, lon, lon0, k0, false origin, then the 89 degree limit and
// last the 10 degree limit. Reordering the checks in the procedure breaks rows even if each check
// still works.
TEST(ProjectionsTransverseMercator, RefusesInputsInOrder) {
  struct Case {
    TmInputs in;
    const char* message;
  };
  // Separate from the strict 90 degree test, which runs much earlier. A latitude of 90 is refused
  // before lat0 is looked at, while 89.5 gets this message only once k0 and the false origin have
  // passed.
  const char* lat_limit = "the latitude must lie within 89 degrees of the equator";
  // Applies to the wrapped difference: 174.9 against -175 is 349.9 raw, which wraps to -10.1 and
  // is refused.
  const char* lon_limit = "the point must lie within 10 degrees of longitude of the central meridian";
  const Case cases[] = {
      {{90, 0, 0, 0, 0, "Airy", k_nan, 0}, "the ellipsoid must be WGS84 or GRS80"},
      {{k_nan, 0, 90, 0, 0, "WGS84", 0, 0}, "lat must be a finite number"},
      {{90, 0, 90, 0, 0, "WGS84", 0, 0}, "lat must lie strictly between -90 and 90 degrees"},
      {{10, 1000, 90, 0, 0, "WGS84", 0, 0}, "lat0 must lie strictly between -90 and 90 degrees"},
      {{10, 1000, k_inf, 0, 0, "WGS84", 0, 0}, "lat0 must be a finite number"},
      {{10, 1000, 0, k_nan, 0, "WGS84", 0, 0}, "lon must be a longitude in degrees (-540 to 540)"},
      {{10, k_nan, 0, 1000, 0, "WGS84", 0, 0}, "lon must be a finite number"},
      {{10, 0, 0, 1000, 0, "WGS84", 0, 0}, "lon0 must be a longitude in degrees (-540 to 540)"},
      {{89.5, 0, 0, 0, 0, "WGS84", k_nan, 0}, "k0 must be a positive number"},
      {{89.5, 0, 0, 0, 0, "WGS84", 0, 0}, "k0 must be a positive number"},
      {{89.5, 0, 0, 0, -1, "WGS84", 0, 0}, "k0 must be a positive number"},
      {{89.5, 0, 0, 0, k_inf, "WGS84", 0, 0}, "k0 must be a positive number"},
      {{89.5, 0, 0, 0, 1, "WGS84", 0, k_nan}, "the false easting and northing must be a finite number"},
      {{89.5, 50, 0, 0, 1, "WGS84", 0, 0}, lat_limit},
      {{89.0000001, 0, 0, 0, 1, "WGS84", 0, 0}, lat_limit},
      {{-89.0000001, 0, 0, 0, 1, "WGS84", 0, 0}, lat_limit},
      {{10, 10.000001, 0, 0, 1, "WGS84", 0, 0}, lon_limit},
      {{10, 174.9, 0, -175, 1, "WGS84", 0, 0}, lon_limit},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(tm(c.in)), c.message) << c.message;
}

// --- UTM forward ---

ProcedureResult utm(double lat, double lon, const char* ellipsoid = "WGS84") {
  return run("orv_utm_forward", {{"lat", num(lat)}, {"lon", num(lon)}, {"ellipsoid", text(ellipsoid)}});
}

// The 18.4 E row ties in with the transverse Mercator table, which has the same point about 21 E
// at scale 1. There x is -240512.98; times 0.9996 plus 500000 gives the 259583.22 expected here.
// The southern northing likewise adds 10000000.
TEST(ProjectionsUtmForward, MatchesGeographicLib) {
  struct Case {
    double lat, lon;
    const char* ellipsoid;
    double easting, northing, k, gamma;
    double zone;
    const char* hemisphere;
  };
  // At 60 N, 5.3 E the regular six-degree grid gives zone 31, but the expected zone is 32, whose
  // meridian is 9 E. The point is then 3.7 degrees west of it, hence the negative convergence. The
  // rows at 84 and -80 show that both ends of the latitude band are accepted.
  const Case cases[] = {
      {51.5, -0.13, "WGS84", 699195.8758539715, 5709335.019262528, 1.0000871888590626, 2.2468191653858427, 30, "N"},
      {-33.9, 18.4, "GRS80", 259583.2216592016, 6245888.045544369, 1.0003125936817403, 1.450832911528808, 34, "S"},
      {60, 5.3, "WGS84", 293694.3128395563, 6657183.077107136, 1.000121623360187, -3.2054129332912904, 32, "N"},
      {78, 15, "WGS84", 500000.0, 8658369.585827475, 0.9996, 0.0, 33, "N"},  // Svalbard
      {84, 179.9, "GRS80", 533829.157938755, 9328945.450095084, 0.9996139793232204, 2.8841403989951715, 60, "N"},
      {-80, -179.99, "WGS84", 442061.3932972888, 1116925.019805802, 0.9996410160714234, 2.944655791332222, 1, "S"},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = utm(c.lat, c.lon, c.ellipsoid);
    ASSERT_EQ(output_names(r), "easting northing k gamma zone hemisphere") << c.lat;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(near_rel(out(r, "easting"), c.easting, 1e-11)) << c.lat;
    EXPECT_TRUE(near_rel(out(r, "northing"), c.northing, 1e-11)) << c.lat;
    EXPECT_TRUE(near_rel(out(r, "k"), c.k, 1e-11)) << c.lat;
    EXPECT_NEAR(out(r, "gamma"), c.gamma, 1e-9) << c.lat;
    EXPECT_EQ(out(r, "zone"), c.zone) << c.lat;
    EXPECT_EQ(text_out(r, "hemisphere"), c.hemisphere) << c.lat;
  }
}

TEST(ProjectionsUtmForward, EquatorOnTheCentralMeridianAndRefusals) {
  // Longitude -3 is the central meridian of zone 30. The equator counts as north, so the northing
  // is 0 and not 10000000.
  const ProcedureResult r = utm(0, -3);
  EXPECT_EQ(out(r, "easting"), 500000.0);
  EXPECT_EQ(out(r, "northing"), 0.0);
  EXPECT_EQ(out(r, "k"), 0.9996);
  EXPECT_EQ(out(r, "gamma"), 0.0);
  EXPECT_FALSE(std::signbit(out(r, "northing")));
  EXPECT_FALSE(std::signbit(out(r, "gamma")));
  EXPECT_EQ(text_out(r, "hemisphere"), "N");
  const char* polar = "UTM covers latitudes from 80 S to 84 N (polar regions use UPS)";
  struct Case {
    double lat, lon;
    const char* ellipsoid;
    const char* message;
  };
  // Order fixed here: ellipsoid, with its name matched case-sensitively, then lat, lon and last
  // the UTM band. Latitude 90 passes the first latitude test, unlike in the transverse Mercator,
  // so a bad longitude is reported before the polar message.
  const Case cases[] = {
      {90.5, 0, "wgs84", "the ellipsoid must be WGS84 or GRS80"},
      {k_nan, 0, "WGS84", "lat must be a finite number"},
      {90.5, 0, "WGS84", "lat must lie between -90 and 90 degrees"},
      {90, k_inf, "WGS84", "lon must be a finite number"},
      {90, 600, "WGS84", "lon must be a longitude in degrees (-540 to 540)"},
      {90, 0, "WGS84", polar},
      {84.0001, 0, "WGS84", polar},
      {-80.0001, 0, "GRS80", polar},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(utm(c.lat, c.lon, c.ellipsoid)), c.message) << c.message;
}

// --- UTM inverse ---

ProcedureResult utm_inverse(double easting, double northing, Coerced zone, const char* hemisphere,
                            const char* ellipsoid = "WGS84") {
  return run("orv_utm_inverse", {{"easting", num(easting)},
                                 {"northing", num(northing)},
                                 {"zone", std::move(zone)},
                                 {"hemisphere", text(hemisphere)},
                                 {"ellipsoid", text(ellipsoid)}});
}

// Lets callers write a plain whole number for the zone. The other overload takes a ready Coerced
// value, which the refusal table needs to send a zone of the wrong type.
ProcedureResult utm_inverse(double easting, double northing, std::int64_t zone, const char* hemisphere,
                            const char* ellipsoid = "WGS84") {
  return utm_inverse(easting, northing, Coerced::integer(zone), hemisphere, ellipsoid);
}

TEST(ProjectionsUtmInverse, MatchesGeographicLib) {
  struct Case {
    double easting, northing;
    int zone;
    const char* hemisphere;
    const char* ellipsoid;
    double lat, lon;
  };
  // Zone 60 has its meridian at 177 E. An easting of 900000 on the equator lies 3.5923 degrees
  // further east, at 180.5923, which wraps to -179.4077; zone 1 mirrors this. The last row ends up
  // over 20 degrees from its meridian at 153 W, so the inverse doesn't require the point to lie
  // inside its own zone.
  const Case cases[] = {
      {699316.0, 3718420.0, 11, "N", "WGS84", 33.58689082740032, -114.85222063704047},
      {261878.0, 6243186.0, 34, "S", "GRS80", -33.924866341470825, 18.424062095920462},
      // Both sides of the antimeridian, wrapped into (-180, 180].
      {900000.0, 0.0, 60, "N", "WGS84", 0.0, -179.4076727974333},
      {100000.0, 0.0, 1, "N", "WGS84", 0.0, 179.4076727974333},
      {500000.0, 10000000.0, 17, "S", "GRS80", 0.0, -81.0},
      {123456.789, 9000000.0, 5, "N", "WGS84", 80.45115644178735, -173.75995602924195},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = utm_inverse(c.easting, c.northing, c.zone, c.hemisphere, c.ellipsoid);
    ASSERT_EQ(output_names(r), "lat lon") << c.easting;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_NEAR(out(r, "lat"), c.lat, 1e-9) << c.easting;
    EXPECT_NEAR(out(r, "lon"), c.lon, 1e-9) << c.easting;
  }
  // The forward's grid coordinates come back to the point.
  const ProcedureResult f = utm(-33.9, 18.4);
  // The grid values arrive already rounded to 12 digits, about 5e-6 m at worst in the northing.
  // That is some 5e-11 degrees, well inside the tolerance of 1e-9.
  const ProcedureResult r = utm_inverse(out(f, "easting"), out(f, "northing"), 34, "S");
  EXPECT_NEAR(out(r, "lat"), -33.9, 1e-9);
  EXPECT_NEAR(out(r, "lon"), 18.4, 1e-9);
}

TEST(ProjectionsUtmInverse, RefusesInputsInOrder) {
  // The range test passes northing 0 to 10000 km in either hemisphere; the latitude test comes last.
  EXPECT_EQ(output_names(utm_inverse(500000, 10000000, 31, "S")), "lat lon");
  struct Case {
    double easting, northing;
    // Held as Coerced so that a row can carry a float. These inputs skip the solve's coercion,
    // which would have turned 30.0 into an integer and "n" into "N"; the procedure itself refuses
    // both.
    Coerced zone;
    const char* hemisphere;
    const char* ellipsoid;
    const char* message;
  };
  const char* zone_message = "the zone must be a whole number from 1 to 60";
  // Order fixed here: ellipsoid, finite coordinates, zone, hemisphere, easting, northing,
  // latitude. The last two rows pass every range test: a northing of 10000 km is the equator in
  // the south but lies past 84 N in the north, and 0 in the south lies beyond 80 S. Only the
  // computed latitude can refuse them.
  const Case cases[] = {
      {k_nan, 0, Coerced::integer(0), "x", "NAD27", "the ellipsoid must be WGS84 or GRS80"},
      {k_nan, 0, Coerced::integer(0), "x", "WGS84", "easting and northing must be a finite number"},
      {500000, k_inf, Coerced::integer(0), "x", "WGS84", "easting and northing must be a finite number"},
      {0, 0, Coerced::integer(0), "x", "WGS84", zone_message},
      {0, 0, Coerced::integer(61), "x", "WGS84", zone_message},
      {0, 0, Coerced::number(30.0), "N", "WGS84", zone_message},  // a float zone does not pass
      {0, 0, Coerced::integer(30), "n", "WGS84", "the hemisphere must be N or S"},
      {99999.99, -1, Coerced::integer(30), "N", "WGS84", "the easting must lie between 100 km and 900 km"},
      {900000.01, -1, Coerced::integer(30), "N", "WGS84", "the easting must lie between 100 km and 900 km"},
      {500000, -1, Coerced::integer(30), "N", "WGS84", "the northing must lie between 0 and 10000 km"},
      {500000, 10000000.01, Coerced::integer(30), "S", "WGS84", "the northing must lie between 0 and 10000 km"},
      {500000, 10000000, Coerced::integer(30), "N", "WGS84", "the coordinates lie outside the UTM latitude range"},
      {500000, 0, Coerced::integer(30), "S", "WGS84", "the coordinates lie outside the UTM latitude range"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(utm_inverse(c.easting, c.northing, c.zone, c.hemisphere, c.ellipsoid)), c.message)
        << c.message;
}

}  // namespace
}  // namespace telvar::model
