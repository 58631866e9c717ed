// The perspective azimuthal projections through the procedure runner: polar stereographic (ellipsoid),
// orthographic and gnomonic (sphere). Exact rows are the worked values of the capabilities, rounded to
// 12 significant digits as the computes round them; reference rows name their source and tolerance.
//
// --- Polar stereographic ---
// --- Orthographic ---
// --- Gnomonic ---
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "projections_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

// --- Polar stereographic ---

ProcedureResult polar(double lat, double lon, const char* pole, double lat_ts, double lon0,
                      const char* ellipsoid = "WGS84", double FE = 0.0, double FN = 0.0) {
  return run_inputs("orv_polar_stereographic_forward", {{"lat", lat},
                                                         {"lon", lon},
                                                         {"pole", pole},
                                                         {"lat_ts", lat_ts},
                                                         {"lon0", lon0},
                                                         {"ellipsoid", ellipsoid},
                                                         {"FE", FE},
                                                         {"FN", FN}});
}

TEST(ProjectionsPolarStereographic, ScaleIsOneOnTheStandardParallelAndTheAxesFollowThePole) {
  for (const double lat_ts : {30.0, 60.0, 71.0, 89.99}) {
    const ProcedureResult north = polar(lat_ts, 17, "north", lat_ts, -45);
    EXPECT_EQ(out(north, "k"), 1.0) << lat_ts;
    EXPECT_EQ(residual(north), 0.0);
    EXPECT_EQ(out(polar(-lat_ts, 17, "south", -lat_ts, 0, "GRS80"), "k"), 1.0) << lat_ts;
  }
  // On the meridian lon0: x = FE, y below FN towards the north pole's lon0 and above it for the south.
  const ProcedureResult n = polar(75, -45, "north", 70, -45, "WGS84", 2000000, 2000000);
  EXPECT_EQ(out(n, "x"), 2000000.0);
  EXPECT_LT(out(n, "y"), 2000000.0);
  const ProcedureResult s = polar(-75, 10, "south", -70, 10, "WGS84", 2000000, 2000000);
  EXPECT_EQ(out(s, "x"), 2000000.0);
  EXPECT_GT(out(s, "y"), 2000000.0);
  // On the opposite meridian too, and at lon0 ± 90 y is FN (sin 180° is 0, where the rounded π left 4e-10 m).
  for (const double lon : {135.0, -45.0 + 90, -45.0 - 90}) {
    const ProcedureResult far = polar(45, lon, "north", 70, -45, "WGS84", 100, 200);
    EXPECT_EQ(lon == 135.0 ? out(far, "x") : out(far, "y"), lon == 135.0 ? 100.0 : 200.0) << lon;
  }
  // Mirrored points about the equator: the same x, the negated y.
  const ProcedureResult a = polar(64.5, 123.4, "north", 70, 20);
  const ProcedureResult b = polar(-64.5, 123.4, "south", -70, 20);
  EXPECT_EQ(out(a, "x"), out(b, "x"));
  EXPECT_EQ(out(a, "y"), -out(b, "y"));
  EXPECT_EQ(out(a, "k"), out(b, "k"));
  // The false easting shifts x.
  EXPECT_NEAR(out(polar(64.5, 123.4, "north", 70, 20, "WGS84", 500000), "x"), out(a, "x") + 500000, 1e-5);
}

// Reference: python3-pyproj 3.4.1 (PROJ 9.1.1), +proj=stere +lat_0=±90 +lat_ts +lon_0 on the ellipsoid;
// k is Proj.get_factors' meridional scale, a numerical derivative. Tolerance: 1e-10 relative for x and
// y, 1e-9 for k.
TEST(ProjectionsPolarStereographic, MatchesProj) {
  struct Case {
    double lat, lon;
    const char* pole;
    double lat_ts, lon0;
    const char* ellipsoid;
    double x, y, k;
  };
  const Case cases[] = {
      {75, -20, "north", 70, -45, "WGS84", 690507.3131148708, -1480797.7116373011, 0.9866642819904796},
      {60.5, 100, "north", 70, -45, "WGS84", 1872912.1477917593, 2674795.7506718915, 1.0370255501439447},
      {85, -170, "north", 70, -45, "WGS84", -443953.1307440929, 310859.3287588148, 0.9717069621385873},
      {-65, 30, "south", -71, 0, "GRS80", 1379250.976053997, 2388932.7669144883, 1.0205490092626837},
      {-80.25, -120, "south", -71, 0, "GRS80", -919564.6242889813, -530910.8833705002, 0.9798447388285813},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = polar(c.lat, c.lon, c.pole, c.lat_ts, c.lon0, c.ellipsoid);
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(near_rel(out(r, "x"), c.x, 1e-10)) << c.lat;
    EXPECT_TRUE(near_rel(out(r, "y"), c.y, 1e-10)) << c.lat;
    EXPECT_TRUE(near_rel(out(r, "k"), c.k, 1e-9)) << c.lat;
  }
}

TEST(ProjectionsPolarStereographic, RefusesInputsInOrder) {
  struct Case {
    double lat, lon;
    const char* pole;
    double lat_ts, lon0;
    const char* ellipsoid;
    double FE;
    const char* message;
  };
  const Case cases[] = {
      {90, 0, "up", 10, 0, "Clarke", 0, "the ellipsoid must be WGS84 or GRS80"},
      {90, 0, "up", 10, 0, "WGS84", 0, "lat must lie strictly between -90 and 90 degrees"},
      {k_nan, 0, "north", 70, 0, "WGS84", 0, "lat must be a finite number"},
      {80, 541, "north", 70, 0, "WGS84", 0, "lon must be a longitude in degrees (-540 to 540)"},
      {80, 0, "north", 70, k_inf, "WGS84", 0, "lon0 must be a finite number"},
      {80, 0, "north", 70, 0, "WGS84", k_nan, "the false easting and northing must be a finite number"},
      {80, 0, "North", 70, 0, "WGS84", 0, "the pole must be north or south"},
      {0, 0, "north", 70, 0, "WGS84", 0, "the point must lie in the hemisphere of the pole"},
      {-10, 0, "north", 70, 0, "WGS84", 0, "the point must lie in the hemisphere of the pole"},
      {10, 0, "south", -70, 0, "WGS84", 0, "the point must lie in the hemisphere of the pole"},
      {80, 0, "north", 90, 0, "WGS84", 0, "lat_ts must lie strictly between -90 and 90 degrees"},
      {80, 0, "north", 29.99, 0, "WGS84", 0,
       "the standard parallel must lie 30 to 89.99 degrees from the equator in the pole's hemisphere"},
      {80, 0, "north", 89.995, 0, "WGS84", 0,
       "the standard parallel must lie 30 to 89.99 degrees from the equator in the pole's hemisphere"},
      {80, 0, "north", -70, 0, "WGS84", 0,
       "the standard parallel must lie 30 to 89.99 degrees from the equator in the pole's hemisphere"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(polar(c.lat, c.lon, c.pole, c.lat_ts, c.lon0, c.ellipsoid, c.FE)), c.message) << c.message;
  // The edges that are accepted.
  EXPECT_EQ(output_names(polar(89.999999, 0, "north", 30, 0)), "x y k");
  EXPECT_EQ(output_names(polar(60, 0, "north", 89.99, 0)), "x y k");
}

// --- Orthographic ---

std::string ortho(double lat, double lon, double lat0, double lon0, double R) {
  return solve_text("orv_orthographic_forward", {{"lat", lat}, {"lon", lon}, {"lat0", lat0}, {"lon0", lon0}, {"R", R}});
}

TEST(ProjectionsOrthographic, WorkedValues) {
  struct Case {
    double lat, lon, lat0, lon0, R;
    const char* expected;
  };
  const Case cases[] = {
      // x = cos 10° sin 20°, y = −sin 10°.
      {-10, 100, 0, 80, 1, "x=0.336824088833 y=-0.173648177667"},
      {35, 20, 35, 20, 6371000, "x=0.0 y=0.0"},  // the centre
      {0, 90, 0, 0, 1, "x=1.0 y=0.0"},           // on the limb, cos c a tiny positive number
      {0, 0, 90, 0, 1, "x=0.0 y=-1.0"},          // a view centred on the north pole
      {0, 90, 40, 0, 1, "x=1.0 y=0.0"},          // a quarter turn: cos φ0 sin 0 − sin φ0 cos 0 cos 90° = 0
  };
  for (const Case& c : cases) EXPECT_EQ(ortho(c.lat, c.lon, c.lat0, c.lon0, c.R), c.expected) << c.expected;
}

// Reference: python3-pyproj 3.4.1 (PROJ 9.1.1), +proj=ortho and +proj=gnom with +lat_0 +lon_0 +R.
// Tolerance 1e-10 relative.
TEST(ProjectionsSphereViews, MatchProj) {
  struct Case {
    const char* id;
    double lat, lon, lat0, lon0, R, x, y;
  };
  const Case cases[] = {
      {"orv_orthographic_forward", 30, -80, 40, -100, 6371000, 1887078.3035974982, -892429.5782432443},
      {"orv_orthographic_forward", 10, 170, -20, 150, 1, 0.3368240888334652, 0.4796870219462793},
      {"orv_gnomonic_forward", -10, 50, -35, 20, 6371000, 3930079.1063125473, 2769079.9605320217},
      {"orv_gnomonic_forward", 30, -60, 60, -30, 1, -0.5358983848622453, -0.49444650053486505},
  };
  for (const Case& c : cases) {
    const ProcedureResult r =
        run_inputs(c.id, {{"lat", c.lat}, {"lon", c.lon}, {"lat0", c.lat0}, {"lon0", c.lon0}, {"R", c.R}});
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(near_rel(out(r, "x"), c.x, 1e-10)) << c.id << " " << c.lat;
    EXPECT_TRUE(near_rel(out(r, "y"), c.y, 1e-10)) << c.id << " " << c.lat;
  }
}

TEST(ProjectionsOrthographic, RefusesInputsInOrder) {
  struct Case {
    double lat, lon, lat0, lon0, R;
    const char* message;
  };
  const Case cases[] = {
      {90, 0, 0, 0, 1, "lat must lie strictly between -90 and 90 degrees"},
      {k_nan, 0, 0, 0, 1, "lat must be a finite number"},
      {0, 541, 0, 0, 1, "lon must be a longitude in degrees (-540 to 540)"},
      {0, 0, 90.5, 0, 0, "lat0 must lie between -90 and 90 degrees"},
      {0, 0, 0, -541, 0, "lon0 must be a longitude in degrees (-540 to 540)"},
      {0, 0, 0, 0, 0, "the radius R must be a positive number"},
      {0, 0, 0, 0, k_inf, "the radius R must be a positive number"},
      {0, 90.0000001, 0, 0, 1, "the point lies on the far side of the globe (not visible in the orthographic view)"},
      {-30, 0, 60, 180, 1, "the point lies on the far side of the globe (not visible in the orthographic view)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ortho(c.lat, c.lon, c.lat0, c.lon0, c.R), c.message) << c.message;
}

// On the limb (c = 90 degrees exactly) cos c in doubles is the sum of two nearly opposite products and
// came out as -1e-17, refusing a visible point as "on the far side". Reference: python3-mpmath at 50
// digits on x = R cos φ sin Δλ, y = R (cos φ0 sin φ − sin φ0 cos φ cos Δλ) with the same doubles;
// tolerance 1e-12 absolute (R = 1). The double one unit in the last place beyond the limb stays refused.
TEST(HardNumbersProjections, OrthographicKeepsPointsOnTheLimb) {
  struct Case {
    double lat, lon, lat0, lon0, x, y;
  };
  const Case cases[] = {
      {60, 180, 30, 0, 0.0, 1.0},  // across the pole
      {45, 180, 45, 0, 0.0, 1.0},
      {30, 80, 60, -100, 0.0, 1.0},
      {60, 190.1, 30, 10.1, 4.6504913306781759e-17, 1.0},  // Δλ of the doubles just short of 180
  };
  for (const Case& c : cases) {
    const ProcedureResult r =
        run_inputs("orv_orthographic_forward", {{"lat", c.lat}, {"lon", c.lon}, {"lat0", c.lat0}, {"lon0", c.lon0}, {"R", 1.0}});
    ASSERT_EQ(output_names(r), "x y") << c.lat << " " << c.lat0;
    EXPECT_NEAR(out(r, "x"), c.x, 1e-12) << c.lat << " " << c.lat0;
    EXPECT_NEAR(out(r, "y"), c.y, 1e-12) << c.lat << " " << c.lat0;
  }
  EXPECT_EQ(ortho(59.99999999999999, 180, 30, 0, 1),
            "the point lies on the far side of the globe (not visible in the orthographic view)");
}

// --- Gnomonic ---

std::string gnomonic(double lat, double lon, double lat0, double lon0, double R) {
  return solve_text("orv_gnomonic_forward", {{"lat", lat}, {"lon", lon}, {"lat0", lat0}, {"lon0", lon0}, {"R", R}});
}

TEST(ProjectionsGnomonic, WorkedValues) {
  struct Case {
    double lat, lon, lat0, lon0, R;
    const char* expected;
  };
  const Case cases[] = {
      {40, 10, 45, 0, 6371000, "x=857807.91927 y=-508965.779873"},
      {60, -30, 90, 0, 1, "x=-0.288675134595 y=-0.5"},  // polar aspect: cos 90° vanishes in the rounding
      {-30, 20, -90, 0, 1, "x=0.592396265452 y=1.6275953627"},
      {12, 34, 12, 34, 1, "x=0.0 y=0.0"},  // the centre
      {0, 45, 0, 0, 1, "x=1.0 y=0.0"},     // the raw quotient 0.9999999999999999
      {84, 0, 0, 0, 1, "x=0.0 y=9.51436445422"},
      {6, 0, 90, 0, 1, "x=0.0 y=-9.51436445422"},
      // Across the antimeridian: Δλ = +10°, however the longitude is written.
      {50, -175, 50, 175, 6371000, "x=715615.964956 y=47960.7283362"},
      {50, 185, 50, 175, 6371000, "x=715615.964956 y=47960.7283362"},
  };
  for (const Case& c : cases) EXPECT_EQ(gnomonic(c.lat, c.lon, c.lat0, c.lon0, c.R), c.expected) << c.expected;
}

TEST(ProjectionsGnomonic, RefusesInputsInOrder) {
  struct Case {
    double lat, lon, lat0, lon0, R;
    const char* message;
  };
  const Case cases[] = {
      {90, 0, 91, 0, 0, "lat must lie strictly between -90 and 90 degrees"},
      {0, k_nan, 91, 0, 0, "lon must be a finite number"},
      {0, 0, 91, 0, 0, "lat0 must lie between -90 and 90 degrees"},
      {0, 0, 0, 541, 0, "lon0 must be a longitude in degrees (-540 to 540)"},
      {0, 0, 0, 0, -1, "the radius R must be a positive number"},
      {0, 0, 0, 0, k_nan, "the radius R must be a positive number"},
      {85, 0, 0, 0, 1, "the point must lie within about 84 degrees of the centre"},
      {5, 0, 90, 0, 1, "the point must lie within about 84 degrees of the centre"},
  };
  for (const Case& c : cases) EXPECT_EQ(gnomonic(c.lat, c.lon, c.lat0, c.lon0, c.R), c.message) << c.message;
}

}  // namespace
}  // namespace telvar::model
