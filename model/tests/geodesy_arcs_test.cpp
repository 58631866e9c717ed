// The meridian arc, the parallel arc and the radii of curvature through the procedure runner.
// Reference values from mpmath at 30 digits (the meridian distance by quadrature of M(φ), the radii
// and the parallel from their closed forms), computed once with python3.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// Metres from the equator to a pole. The meridian table reuses it with signs: from -90 to 90 it
// expects m1 = -k, m2 = k and a distance of 2k.
constexpr double k_quarter_meridian = 10001965.7293127;  // WGS84
// At either pole M and N both reduce to this value, so R_gauss, the square root of M·N, equals it
// too.
constexpr double k_polar_radius = 6399593.62575849;      // a / √(1 − e²), WGS84

// Hands back the raw result without asserting success, so the refusal table can use the same
// wrapper as the solved rows.
ProcedureResult meridian(double lat1, double lat2, const char* ellipsoid = "WGS84") {
  return run("orv_meridian_arc", {{"lat1", num(lat1)}, {"lat2", num(lat2)}, {"ellipsoid", text(ellipsoid)}});
}
ProcedureResult parallel(double lat, double lon1, double lon2, const char* ellipsoid = "WGS84") {
  return run("orv_parallel_arc",
             {{"lat", num(lat)}, {"lon1", num(lon1)}, {"lon2", num(lon2)}, {"ellipsoid", text(ellipsoid)}});
}
ProcedureResult radii(double lat, const char* ellipsoid = "WGS84") {
  return run("orv_radii_of_curvature", {{"lat", num(lat)}, {"ellipsoid", text(ellipsoid)}});
}

TEST(GeodesyMeridianArc, SolvesAgainstReferences) {
  struct Case {
    double lat1, lat2;
    const char* ellipsoid;
    double distance, m1, m2;
  };
  // m1 and m2 are signed distances from the equator in input order, while distance is unsigned:
  // swapping 40 and 41 swaps m1 and m2 but still gives 4540573.291 − 4429529.030 = 111044.261.
  const Case cases[] = {
      {0, 90, "WGS84", k_quarter_meridian, 0.0, k_quarter_meridian},  // the worked example
      {40, 41, "GRS80", 111044.260877858, 4429529.03023659, 4540573.29111445},
      {41, 40, "GRS80", 111044.260877858, 4540573.29111445, 4429529.03023659},
      {-90, 90, "WGS84", 2 * k_quarter_meridian, -k_quarter_meridian, k_quarter_meridian},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = meridian(c.lat1, c.lat2, c.ellipsoid);
    // Fatal on purpose: the reads by name below need these outputs, and a failure here ends the
    // whole test, not just the row.
    ASSERT_EQ(output_names(r), "distance m1 m2") << c.lat1 << " " << c.lat2;
    EXPECT_EQ(residual(r), 0.0);
    // Outputs are rounded to 12 significant digits, which costs at most 5e-12 relative, so 1e-11
    // leaves room for the rounding and little else.
    EXPECT_TRUE(near_rel(out(r, "distance"), c.distance, 1e-11)) << c.lat1 << " " << c.lat2;
    EXPECT_TRUE(near_rel(out(r, "m1"), c.m1, 1e-11)) << c.lat1 << " " << c.lat2;
    EXPECT_TRUE(near_rel(out(r, "m2"), c.m2, 1e-11)) << c.lat1 << " " << c.lat2;
  }
  // The equator must give exactly zero; a relative tolerance says nothing useful about an expected
  // 0.
  EXPECT_EQ(out(meridian(0, 90), "m1"), 0.0);
}

TEST(GeodesyParallelArc, SolvesAgainstReferences) {
  struct Case {
    double lat, lon1, lon2;
    const char* ellipsoid;
    double distance, radius;
  };
  const double half_equator = 3.141592653589793 * 6378137.0;
  // The longitude difference is reduced to at most half a turn and its sign dropped: 170 to -170
  // spans 20 degrees, not 340, and 0 to 540 counts as 180, giving π times the radius. The radius
  // of the 170 row is its distance divided by 20 degrees in radians, about 5852250 m.
  const Case cases[] = {
      {60, 0, 1, "WGS84", 55800.0015724361, 3197104.58692395},  // the worked example
      {-23.5, 170, -170, "GRS80", 2042820.70095439, 2042820.70095439 / (20 * 0.017453292519943295)},
      {0, 0, 180, "WGS84", half_equator, 6378137.0},
      {0, 0, -180, "WGS84", half_equator, 6378137.0},
      {60, 1, 0, "WGS84", 55800.0015724361, 3197104.58692395},
      {60, 0, 540, "WGS84", 3197104.58692395 * 3.141592653589793, 3197104.58692395},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = parallel(c.lat, c.lon1, c.lon2, c.ellipsoid);
    ASSERT_EQ(output_names(r), "distance radius") << c.lat << " " << c.lon2;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(near_rel(out(r, "distance"), c.distance, 1e-11)) << c.lat << " " << c.lon2;
    EXPECT_TRUE(near_rel(out(r, "radius"), c.radius, 1e-11)) << c.lat << " " << c.lon2;
  }
  EXPECT_EQ(out(parallel(0, 0, 1), "radius"), 6378137.0);
}

TEST(GeodesyRadiiOfCurvature, SolvesAgainstReferences) {
  struct Case {
    double lat;
    const char* ellipsoid;
    double M, N, R_gauss;
  };
  // On the equator N is the semi-major axis a and M is b²/a, so R_gauss = √(M·N) comes out as the
  // polar semi-axis b, 6356752.314.
  const Case cases[] = {
      {45, "WGS84", 6367381.81561955, 6388838.29012115, 6378101.03020102},  // the worked example
      {0, "GRS80", 6335439.32708388, 6378137.0, 6356752.31414036},
      {90, "WGS84", k_polar_radius, k_polar_radius, k_polar_radius},
      {-90, "WGS84", k_polar_radius, k_polar_radius, k_polar_radius},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = radii(c.lat, c.ellipsoid);
    ASSERT_EQ(output_names(r), "M N R_gauss") << c.lat;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(near_rel(out(r, "M"), c.M, 1e-11)) << c.lat;
    EXPECT_TRUE(near_rel(out(r, "N"), c.N, 1e-11)) << c.lat;
    EXPECT_TRUE(near_rel(out(r, "R_gauss"), c.R_gauss, 1e-11)) << c.lat;
  }
  EXPECT_EQ(out(radii(0, "GRS80"), "N"), 6378137.0);
}

TEST(GeodesyArcs, RefuseInputsInOrder) {
  struct Case {
    // Held by value, so every call has already run by the time the first message is compared.
    ProcedureResult result;
    const char* message;
  };
  // Rows with two faults fix the order of checks: latitude 95 with "wgs84" must report the
  // ellipsoid, whose name is matched exactly, case and spaces included. The parallel arc refuses
  // the poles themselves, which the other two accept, and treats 10 and 370 as equal because they
  // are a whole turn apart.
  const Case cases[] = {
      {meridian(95, 0, "wgs84"), "the ellipsoid must be WGS84 or GRS80"},
      {meridian(95, 0), "lat1 must lie between -90 and 90 degrees"},
      {meridian(0, 91), "lat2 must lie between -90 and 90 degrees"},
      {meridian(41, 41, "GRS80"), "the two latitudes must differ"},
      {parallel(95, 0, 1, "Clarke"), "the ellipsoid must be WGS84 or GRS80"},
      {parallel(90, 0, 1), "lat must lie strictly between -90 and 90 degrees"},
      {parallel(-90, 0, 1), "lat must lie strictly between -90 and 90 degrees"},
      {parallel(10, 541, 1), "lon1 must be a longitude in degrees (-540 to 540)"},
      {parallel(10, 0, 541), "lon2 must be a longitude in degrees (-540 to 540)"},
      {parallel(10, 10, 370), "the two longitudes must differ"},
      {parallel(10, 1, 1), "the two longitudes must differ"},
      {radii(90.5), "lat must lie between -90 and 90 degrees"},
      {radii(95, "GRS 80"), "the ellipsoid must be WGS84 or GRS80"},
      {radii(std::nan("")), "lat must be a finite number"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.result), c.message) << c.message;
}

}  // namespace
}  // namespace telvar::model
