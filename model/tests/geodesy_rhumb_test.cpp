// The rhumb-line capabilities through the procedure runner. Reference values from the rhumb-line
// relations evaluated with mpmath at 30 digits, the meridian distance by quadrature of M(φ) and the
// destination's latitude by root finding, computed once with python3.
//
// --- Inverse ---
// --- Destination ---
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// --- Inverse ---

ProcedureResult inverse(double lat1, double lon1, double lat2, double lon2, const char* ellipsoid = "WGS84") {
  return run("orv_rhumb_line_inverse", {{"lat1", num(lat1)},
                                        {"lon1", num(lon1)},
                                        {"lat2", num(lat2)},
                                        {"lon2", num(lon2)},
                                        {"ellipsoid", text(ellipsoid)}});
}

TEST(GeodesyRhumbInverse, SolvesAgainstReferences) {
  struct Case {
    double lat1, lon1, lat2, lon2;
    const char* ellipsoid;
    double distance, bearing;
  };
  const Case cases[] = {
      {50, -5, 58, 3, "WGS84", 1032440.8687851, 30.4064403371703},  // the worked example
      {-34, 18.4, -31.9, 115.9, "GRS80", 9118857.16619127, 88.536494153968},
      {45, 10, 45, 20, "WGS84", 788468.350939781, 90.0},  // along a parallel
      {45, 20, 45, 10, "WGS84", 788468.350939781, 270.0},
      {10, 170, 20, -170, "WGS84", 2416158.75277148, 62.7442555335262},  // east across 180°
      {10, 5, -10, 5, "WGS84", 2211709.66646874, 180.0},                 // due south
      {89, 0, -89, 0, "WGS84", 19780543.728797, 180.0},                  // 89 degrees itself is allowed
  };
  for (const Case& c : cases) {
    const ProcedureResult r = inverse(c.lat1, c.lon1, c.lat2, c.lon2, c.ellipsoid);
    ASSERT_EQ(output_names(r), "distance bearing") << c.lat1 << " " << c.lon1;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(near_rel(out(r, "distance"), c.distance, 1e-11)) << c.lat1 << " " << c.lon1;
    EXPECT_TRUE(near_rel(out(r, "bearing"), c.bearing, 1e-11)) << c.lat1 << " " << c.lon1;
  }
  EXPECT_EQ(out(inverse(45, 10, 45, 20), "bearing"), 90.0);
  EXPECT_EQ(out(inverse(10, 5, -10, 5), "bearing"), 180.0);
}

// Latitudes an ulp apart leave no isometric-latitude difference to divide by; the limit of the
// quotient, the radius of the parallel, takes over, continuous with the parallel itself.
TEST(GeodesyRhumbInverse, NearlyEqualLatitudesTakeTheLimit) {
  // At 10.4 degrees the isometric latitudes of the two neighbours round to the same double; at 45
  // they differ by one rounding unit, which would leave the quotient with no correct digit.
  for (double lat1 : {10.4, 45.0}) {
    const double lat2 = std::nextafter(lat1, 90.0);
    const ProcedureResult along = inverse(lat1, 0, lat1, 1);
    const ProcedureResult r = inverse(lat1, 0, lat2, 1);
    ASSERT_EQ(output_names(r), "distance bearing") << lat1;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(near_rel(out(r, "distance"), out(along, "distance"), 1e-12)) << lat1;
    EXPECT_NEAR(out(r, "bearing"), 90.0, 1e-9) << lat1;
    // The same meridian, the latitudes an ulp apart: no length to speak of, but an answer.
    EXPECT_EQ(output_names(inverse(lat1, 7, lat2, 7)), "distance bearing") << lat1;
  }
  // Near the parallel the limit agrees with the rhumb line computed exactly.
  const ProcedureResult tiny = inverse(45, 0, 45 + 1e-10, 1);
  EXPECT_TRUE(near_rel(out(tiny, "distance"), 78846.8350939095, 1e-11));
  EXPECT_NEAR(out(tiny, "bearing"), 89.9999999919242, 1e-9);
  // Above the limit the quotient itself serves.
  const ProcedureResult small = inverse(45, 0, 45.0001, 1);
  EXPECT_TRUE(near_rel(out(small, "distance"), 78846.76730133883, 1e-10));
  EXPECT_NEAR(out(small, "bearing"), 89.99192435896761, 1e-10);
}

TEST(GeodesyRhumbInverse, RefusesInputsInOrder) {
  struct Case {
    double lat1, lon1, lat2, lon2;
    const char* ellipsoid;
    const char* message;
  };
  const Case cases[] = {
      {95, 0, 0, 0, "WGS 84", "the ellipsoid must be WGS84 or GRS80"},
      {90, 0, 0, 0, "WGS84", "lat1 must lie strictly between -90 and 90 degrees"},
      {0, 0, -90, 0, "WGS84", "lat2 must lie strictly between -90 and 90 degrees"},
      {0, 541, 1, 541, "WGS84", "lon1 must be a longitude in degrees (-540 to 540)"},
      {0, 0, 1, 541, "WGS84", "lon2 must be a longitude in degrees (-540 to 540)"},
      {89.5, 0, 0, 0, "WGS84", "latitudes must lie within 89 degrees of the equator"},
      {0, 0, -89.5, 0, "WGS84", "latitudes must lie within 89 degrees of the equator"},
      {45, 10, 45, 370, "WGS84", "the two points must be distinct"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(inverse(c.lat1, c.lon1, c.lat2, c.lon2, c.ellipsoid)), c.message) << c.message;
  EXPECT_EQ(output_names(inverse(0, -540, 1, 540)), "distance bearing");
}

// --- Destination ---

ProcedureResult destination(double lat1, double lon1, double bearing, double distance,
                            const char* ellipsoid = "WGS84") {
  return run("orv_rhumb_line_destination", {{"lat1", num(lat1)},
                                            {"lon1", num(lon1)},
                                            {"bearing", num(bearing)},
                                            {"distance", num(distance)},
                                            {"ellipsoid", text(ellipsoid)}});
}

TEST(GeodesyRhumbDestination, SolvesAgainstReferences) {
  struct Case {
    double lat1, lon1, bearing, distance;
    const char* ellipsoid;
    double lat2, lon2;
  };
  const Case cases[] = {
      {50, -5, 30, 500000, "WGS84", 53.8916814711043, -1.36121363339545},  // the worked example
      {-10, 100, 200, 1200000, "GRS80", -20.1907739679793, 96.1764363875898},
      {45, 10, 90, 100000, "WGS84", 45.0, 11.2682817246984},  // along the parallel
      {45, 10, 270, 100000, "WGS84", 45.0, 8.73171827530161},
      // A hair off the parallel (mpmath at 60 digits, same relations; tan α Δψ lost digits here).
      {45, 10, 89.99999999, 100000, "WGS84", 45.00000000015705, 11.26828172470012},
      {45, 10, 270.000000001, 100000, "WGS84", 45.000000000015705, 8.731718275301438},
      {45, 10, 89.999999, 100000, "WGS84", 45.000000015705042, 11.268281724871626},
      {45, 10, 90.000001, 100000, "WGS84", 44.999999984294958, 11.268281724525151},
      {45, 10, 269.999999, 100000, "WGS84", 44.999999984294958, 8.731718275474849},
      {45, 10, 270.000001, 100000, "WGS84", 45.000000015705042, 8.731718275128374},
      {0, 179, 90, 300000, "WGS84", 0.0, 181.694945852359 - 360},  // wraps across 180°
      {0, 0, 90, 50000000, "WGS84", 0.0, 449.157642059761 - 360},  // more than once round
      {80, 0, 0, 1000000, "WGS84", 88.95405294877, 0.0},           // due north
  };
  for (const Case& c : cases) {
    const ProcedureResult r = destination(c.lat1, c.lon1, c.bearing, c.distance, c.ellipsoid);
    ASSERT_EQ(output_names(r), "lat2 lon2") << c.lat1 << " " << c.bearing;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(near_rel(out(r, "lat2"), c.lat2, 1e-11)) << c.lat1 << " " << c.bearing;
    EXPECT_NEAR(out(r, "lon2"), c.lon2, 1e-9) << c.lat1 << " " << c.bearing;
  }
  EXPECT_EQ(out(destination(45, 10, 90, 100000), "lat2"), 45.0);
  const ProcedureResult r390 = destination(50, -5, 390, 500000);
  EXPECT_NEAR(out(r390, "lat2"), 53.8916814711043, 1e-9);
  EXPECT_NEAR(out(r390, "lon2"), -1.36121363339545, 1e-9);
}

TEST(GeodesyRhumbDestination, RefusesInputsInOrder) {
  struct Case {
    double lat1, lon1, bearing, distance;
    const char* ellipsoid;
    const char* message;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {95, 0, 0, 1, "GRS 80", "the ellipsoid must be WGS84 or GRS80"},
      {90, 0, 0, 1, "WGS84", "lat1 must lie strictly between -90 and 90 degrees"},
      {89.5, 999, 0, 1, "WGS84", "the start latitude must lie within 89 degrees of the equator"},
      {50, 999, 0, 1, "WGS84", "lon1 must be a longitude in degrees (-540 to 540)"},
      {50, 0, nan, 1, "WGS84", "bearing must be a finite number"},
      {50, 0, 30, 0, "WGS84", "the distance must be a positive number"},
      {50, 0, 30, -5, "WGS84", "the distance must be a positive number"},
      {80, 0, 0, 2000000, "WGS84", "the rhumb line would reach within 1 degree of a pole"},
      {-80, 0, 180, 2000000, "WGS84", "the rhumb line would reach within 1 degree of a pole"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(destination(c.lat1, c.lon1, c.bearing, c.distance, c.ellipsoid)), c.message) << c.message;
}

// Far beyond a few turns the longitude's double keeps no digits of where the line ends: 1e300 m due east
// along the equator came out as 16 W, which is nothing but the rounding of 9e294 degrees. 2500 turns is
// the last distance answered; 1e11 m on the equator (2495.3 turns) still is, to within 1e-9 degrees of
// mpmath at 50 digits on the same doubles (Δλ = s/a exactly there).
TEST(HardNumbersGeodesy, RhumbLinesWindAtMost2500Turns) {
  const char* const past =
      "the rhumb line may wind at most 2500 times round the Earth (beyond, its longitude keeps no digits)";
  EXPECT_EQ(error_of(destination(0, 180, 90, 1e300, "WGS84")), past);
  EXPECT_EQ(error_of(destination(88, 0, 270, 1e12, "WGS84")), past);
  EXPECT_EQ(error_of(destination(0, 0, 89.9999999, 1e15, "WGS84")), past);
  const ProcedureResult r = destination(0, 0, 90, 1e11, "WGS84");
  ASSERT_EQ(output_names(r), "lat2 lon2");
  EXPECT_NEAR(out(r, "lon2"), 115.28411952143513, 1e-9);
}

}  // namespace
}  // namespace telvar::model
