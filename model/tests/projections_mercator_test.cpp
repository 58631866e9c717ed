// The ellipsoidal Mercator capabilities through the procedure runner, forward and inverse. Reference
// values: PROJ 9.1 through python3-pyproj ("+proj=merc +lat_ts +lon_0 +ellps", the point scale from
// Proj.get_factors), computed once; the outputs carry 12 significant digits, hence the relative
// tolerances.
//
// --- Forward ---
// --- Inverse ---
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// Runs the Mercator capabilities by name and compares their named outputs with reference values,
// exact edge values and refusal messages. The forward and inverse helpers turn plain arguments
// into one procedure call, with a central meridian of 0, a standard parallel of 0 and WGS84 as
// defaults. The round-trip test chains them, so it depends on both using the same lon0, lat_ts and
// ellipsoid. Many refusal rows carry several bad inputs at once, so the expected message also
// fixes which check comes first.
constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

// --- Forward ---

ProcedureResult forward(double lat, double lon, double lon0 = 0, double lat_ts = 0, const char* ellipsoid = "WGS84") {
  // Inputs are matched by name, so these strings must stay the names the capability declares; the
  // table rows below rely on the parameter order of this helper instead.
  return run("orv_mercator_forward", {{"lat", num(lat)},
                                      {"lon", num(lon)},
                                      {"lon0", num(lon0)},
                                      {"lat_ts", num(lat_ts)},
                                      {"ellipsoid", text(ellipsoid)}});
}

TEST(ProjectionsMercator, ForwardMatchesProj) {
  // The tolerance for k sits in each row because the reference itself is inexact. In the third row
  // lat equals lat_ts, where the true scale is 1, yet the reference reads 1.00000000005368, an
  // error of 5e-11 that 1e-9 covers. In the fourth row 179 − (−179) = 358 degrees wraps to −2,
  // hence the negative x.
  struct Case {
    double lat, lon, lon0, lat_ts;
    const char* ellipsoid;
    double x, y, k, k_tol;
  };
  // PROJ; x and y to 1e-11 relative, k to 1e-9 (PROJ differentiates numerically, which loses digits
  // near the pole: 1e-6 at 89.5 degrees).
  const Case cases[] = {
      {60, 0, 0, 0, "WGS84", 0.0, 8362698.548500747, 1.994972897283913, 1e-9},
      {-33.87, 151.21, 100, 30, "GRS80", 4941062.411668679, -3456210.4980257275, 1.0428098950028335, 1e-9},
      {45, 10, -20, 45, "WGS84", 2365405.0528193433, 3960276.714439038, 1.00000000005368, 1e-9},
      {89.5, 179, -179, 0, "WGS84", -222638.98158654463, 34619289.37194676, 114.20888409906495, 1e-6},
      {-70.25, -120.5, -100, -60, "GRS80", -1143900.0322490649, -5569153.828603556, 1.478978338659108, 1e-9},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = forward(c.lat, c.lon, c.lon0, c.lat_ts, c.ellipsoid);
    // Fatal on purpose: the lines below read x, y and k by name, so the test ends here if the
    // outputs are not exactly these in this order.
    ASSERT_EQ(output_names(r), "x y k") << c.lat;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(near_rel(out(r, "x"), c.x, 1e-11)) << c.lat;
    EXPECT_TRUE(near_rel(out(r, "y"), c.y, 1e-11)) << c.lat;
    EXPECT_TRUE(near_rel(out(r, "k"), c.k, c.k_tol)) << c.lat;
  }
}

TEST(ProjectionsMercator, ForwardEdges) {
  // On the equator at the central meridian every output is +0.0, also for lat = -0.0.
  for (double lat : {0.0, -0.0}) {
    // Longitude and central meridian are both 20, so the difference is zero without either input
    // being zero.
    const ProcedureResult r = forward(lat, 20, 20);
    EXPECT_EQ(out(r, "x"), 0.0);
    // −0.0 compares equal to 0.0, so the equality check alone would let a negative zero through;
    // only the sign bit tells them apart.
    EXPECT_FALSE(std::signbit(out(r, "x")));
    EXPECT_FALSE(std::signbit(out(r, "y")));
    EXPECT_EQ(out(r, "k"), 1.0);
  }
  // The scale at 60 degrees does not depend on the longitude.
  EXPECT_NEAR(out(forward(60, 0), "k"), 1.99497, 5e-6);
  // Exact equality, so a longitude that leaked into k would show even in its last kept digit.
  EXPECT_EQ(out(forward(60, 123.4, -50), "k"), out(forward(60, 0), "k"));
  // The longitude difference is wrapped: -2 degrees across the antimeridian, and -180 becomes +180,
  // the positive half circumference a·π.
  EXPECT_LT(out(forward(10, 179, -179), "x"), 0.0);
  // −90 − 90 = −180 degrees lies on the seam and must come out on the positive side. With lat_ts =
  // 0 the scale factor is 1, so x is 6378137·π = 20037508.342789…, which 12 digits cut to
  // 20037508.3428.
  const double half = out(forward(10, -90, 90), "x");
  EXPECT_EQ(half, 20037508.3428);
  // 540 − 360 = 180, so a longitude at the accepted maximum lands on the same seam and gives the
  // identical double.
  EXPECT_EQ(out(forward(10, 540, 0), "x"), half);
  // The limits themselves are accepted; every output keeps at most 12 significant digits.
  for (const ProcedureResult& r : {forward(89.5, 0), forward(-89.5, 0), forward(45, 0, 0, 85), forward(45, 0, 0, -85)})
    EXPECT_EQ(output_names(r), "x y k");
  // Printing with 12 significant digits and reading back returns the same double only if y held no
  // more digits than that.
  const double y = out(forward(45, 0, 0, 85), "y");
  char text[32];
  std::snprintf(text, sizeof text, "%.12g", y);
  EXPECT_EQ(std::strtod(text, nullptr), y);
}

TEST(ProjectionsMercator, ForwardRefusesInputsInOrder) {
  struct Case {
    double lat, lon, lon0, lat_ts;
    const char* ellipsoid;
    const char* message;
  };
  // Rows with two or more faults pin the order of the checks. Latitude 89.6 passes the ±90 range
  // but not the 89.5 limit: with lon = 1000 the longitude is reported, so that limit comes after
  // lon, and with lon0 = NaN the limit is reported, so it comes before lon0. A NaN lon0 in turn
  // wins over lat_ts = 90.
  const Case cases[] = {
      {95, 0, 0, 0, "Clarke", "the ellipsoid must be WGS84 or GRS80"},  // the ellipsoid first
      {k_nan, 0, 0, 0, "WGS84", "lat must be a finite number"},
      {90, 0, 0, 0, "WGS84", "lat must lie strictly between -90 and 90 degrees"},
      {89.6, 1000, 0, 0, "WGS84", "lon must be a longitude in degrees (-540 to 540)"},
      {10, k_inf, 0, 0, "WGS84", "lon must be a finite number"},
      {10, 540.5, 0, 0, "WGS84", "lon must be a longitude in degrees (-540 to 540)"},
      {89.6, 0, k_nan, 90, "WGS84", "the latitude must lie within 89.5 degrees of the equator"},
      {-89.6, 0, 0, 0, "WGS84", "the latitude must lie within 89.5 degrees of the equator"},
      {10, 0, k_nan, 90, "WGS84", "lon0 must be a finite number"},
      {10, 0, -541, 90, "WGS84", "lon0 must be a longitude in degrees (-540 to 540)"},
      {10, 0, 0, k_inf, "WGS84", "lat_ts must be a finite number"},
      {10, 0, 0, 90, "WGS84", "lat_ts must lie strictly between -90 and 90 degrees"},
      {10, 0, 0, 85.000001, "WGS84", "the standard parallel must lie within 85 degrees of the equator"},
      {10, 0, 0, -85.000001, "GRS80", "the standard parallel must lie within 85 degrees of the equator"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(forward(c.lat, c.lon, c.lon0, c.lat_ts, c.ellipsoid)), c.message) << c.message;
}

// --- Inverse ---

ProcedureResult inverse(double x, double y, double lon0 = 0, double lat_ts = 0, const char* ellipsoid = "WGS84") {
  // x and y mean a point only together with the lon0, lat_ts and ellipsoid they were made with, so
  // a round trip must pass the same three again.
  return run("orv_mercator_inverse", {{"x", num(x)},
                                      {"y", num(y)},
                                      {"lon0", num(lon0)},
                                      {"lat_ts", num(lat_ts)},
                                      {"ellipsoid", text(ellipsoid)}});
}

TEST(ProjectionsMercator, InverseMatchesProj) {
  struct Case {
    double x, y, lon0, lat_ts;
    const char* ellipsoid;
    double lat, lon;
  };
  // PROJ; degrees to 1e-9 (12 significant digits).
  const Case cases[] = {
      {1234567.0, -2345678.0, 10, 0, "WGS84", -20.73915018658339, 21.090304053695853},
      {-5000000.0, 7000000.0, 170, 20, "GRS80", 55.61228408842804, 122.2203610601702},
      {20037508.0, 18000000.0, -30, -45, "WGS84", 87.88272260956143, -135.8679479510224},
  };
  // The last row exercises the wrap: at lat_ts = −45 its x is about 254.13 degrees of longitude,
  // adding lon0 = −30 gives 224.13, and taking off 360 gives −135.87.
  for (const Case& c : cases) {
    const ProcedureResult r = inverse(c.x, c.y, c.lon0, c.lat_ts, c.ellipsoid);
    ASSERT_EQ(output_names(r), "lat lon") << c.x;
    EXPECT_EQ(residual(r), 0.0);
    // The tolerance is absolute: 1e-9 degrees is about 0.1 mm on the ground.
    EXPECT_NEAR(out(r, "lat"), c.lat, 1e-9) << c.x;
    EXPECT_NEAR(out(r, "lon"), c.lon, 1e-9) << c.x;
  }
}

TEST(ProjectionsMercator, InverseUndoesTheForward) {
  struct Point {
    double lat, lon, lon0, lat_ts;
    const char* ellipsoid;
  };
  // The points sit on the limits (latitude −89.5, longitude 540, standard parallel −85) or cross
  // the antimeridian, as 179.5 seen from −179.5 does, a difference of −1 degree.
  const Point points[] = {{52.2, 0.12, 0, 0, "WGS84"},
                          {-89.5, -170, 20, 60, "GRS80"},
                          {0.001, 540, 0, -85, "WGS84"},
                          {33.3, 179.5, -179.5, 10, "WGS84"}};
  for (const Point& p : points) {
    const ProcedureResult f = forward(p.lat, p.lon, p.lon0, p.lat_ts, p.ellipsoid);
    // The inverse receives x and y already rounded to 12 digits, so the tolerances below also
    // absorb that rounding: near 2e7 m it is at most 5e-5 m, or 4.5e-10 degrees when lat_ts is 0.
    const ProcedureResult r = inverse(out(f, "x"), out(f, "y"), p.lon0, p.lat_ts, p.ellipsoid);
    EXPECT_NEAR(out(r, "lat"), p.lat, 1e-9) << p.lat;
    // The inverse returns a wrapped longitude, so 540 comes back as 180; the remainder turns that
    // difference of −360 into 0 and keeps small errors small on both sides of the seam.
    double dlon = std::remainder(out(r, "lon") - p.lon, 360.0);
    EXPECT_NEAR(dlon, 0.0, 1e-9) << p.lat;
  }
  // The longitude comes back wrapped into (-180, 180]: 20 degrees east of 170 is -170.
  const double twenty_degrees = 6378137.0 * 20 * 0.017453292519943295;
  EXPECT_EQ(out(inverse(twenty_degrees, 0, 170), "lon"), -170.0);
  EXPECT_EQ(out(inverse(0, 0, 0), "lat"), 0.0);
}

TEST(ProjectionsMercator, InverseLimitsAndRefusals) {
  const double a = 6378137.0;
  const double deg = 0.017453292519943295;
  // Both limits are themselves accepted (lat_ts = 0, so k0 = 1).
  EXPECT_EQ(output_names(inverse(0, 6 * a)), "lat lon");
  // The easting limit is 540 degrees of arc from the central meridian; the table below steps just
  // past it with 540.000001.
  EXPECT_EQ(output_names(inverse(540 * deg * a, 0)), "lat lon");
  struct Case {
    double x, y, lon0, lat_ts;
    const char* ellipsoid;
    const char* message;
  };
  // 1e99 is finite, so it passes the first check on x and y and stays a pending fault: lon0 and
  // lat_ts are reported before it. Where x and y are both too large, the northing is named, so it
  // is checked before the easting.
  const Case cases[] = {
      {k_nan, 0, 1000, 0, "GRS81", "the ellipsoid must be WGS84 or GRS80"},
      {k_nan, 0, 1000, 0, "WGS84", "x and y must be a finite number"},
      {0, k_inf, 1000, 0, "WGS84", "x and y must be a finite number"},
      {0, 1e99, 1000, 0, "WGS84", "lon0 must be a longitude in degrees (-540 to 540)"},
      {0, 1e99, 0, -90, "WGS84", "lat_ts must lie strictly between -90 and 90 degrees"},
      {0, 1e99, 0, 85.5, "WGS84", "the standard parallel must lie within 85 degrees of the equator"},
      {1e99, 6.000001 * a, 0, 0, "WGS84", "the northing lies too far from the equator"},
      {1e99, -6.000001 * a, 0, 0, "WGS84", "the northing lies too far from the equator"},
      {540.000001 * deg * a, 0, 0, 0, "WGS84", "the easting lies outside the projection"},
      {-540.000001 * deg * a, 0, 0, 0, "WGS84", "the easting lies outside the projection"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(inverse(c.x, c.y, c.lon0, c.lat_ts, c.ellipsoid)), c.message) << c.message;
}

}  // namespace
}  // namespace telvar::model
