// The ellipsoidal azimuthal projections through the procedure runner: Lambert azimuthal equal-area and
// azimuthal equidistant, forward. Reference rows, computed once: python3-pyproj 3.4 (PROJ 9.1;
// +proj=laea with +ellps, +lat_0, +lon_0, +x_0, +y_0) for the equal-area x and y, and
// geographiclib-tools 2.1 for the equidistant ones (GeodSolve -i for the distance and the azimuth,
// GeodesicProj -z for x and y; GRS80 as -e 6378137 1/298.257222101). Outputs are rounded to 12
// significant digits: x and y are compared within 1e-5 m, and the equidistant ones, which reach beyond
// 10000 km, within 5e-5 m like the distances; azimuths within 1e-9 degrees.
//
// --- Helpers ---
// --- Lambert azimuthal equal-area ---
// --- Azimuthal equidistant ---
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

// --- Helpers ---

// The centre, the ellipsoid and the false origin (absent when not given) of one request.
struct Centre {
  double lat0, lon0;
  const char* ellipsoid = "WGS84";
  std::optional<double> FE = {}, FN = {};
};

ProcedureResult azimuthal(const char* id, double lat, double lon, const Centre& c) {
  CoercedInputs in;
  in.insert_or_assign("lat", num(lat));
  in.insert_or_assign("lon", num(lon));
  in.insert_or_assign("lat0", num(c.lat0));
  in.insert_or_assign("lon0", num(c.lon0));
  in.insert_or_assign("ellipsoid", text(c.ellipsoid));
  if (c.FE) in.insert_or_assign("FE", num(*c.FE));
  if (c.FN) in.insert_or_assign("FN", num(*c.FN));
  return model_run_procedure("orv_" + std::string(id), in);
}

ProcedureResult laea(double lat, double lon, const Centre& c) {
  return azimuthal("lambert_azimuthal_equal_area_forward", lat, lon, c);
}
ProcedureResult aeqd(double lat, double lon, const Centre& c) {
  return azimuthal("azimuthal_equidistant_forward", lat, lon, c);
}

// One refused request and the message of the check that must fail first.
struct RefusalRow {
  double lat, lon;
  Centre centre;
  const char* message;
};

// --- Lambert azimuthal equal-area ---

TEST(ProjectionsAzimuthalEqualArea, MatchesTheDocumentedValuesAndProj) {
  struct Row {
    const char* source;
    Centre centre;
    double lat, lon, x, y;
  };
  const Centre europe{52, 10, "GRS80", 4321000.0, 3210000.0};
  const Row rows[] = {
      {"documented", europe, 50, 5, 3962799.45096, 2999718.85316},
      {"documented", {45, -100}, 40, -101, -85464.2834458, -554752.191216},
      {"pyproj", europe, 35, -10, 2498537.999600948, 1565571.7660226657},
      {"pyproj", europe, 70, 40, 5437144.602597646, 5456815.649109159},
      {"pyproj", {45, -100}, 60, -60, 2118721.698463543, 2243935.3355031386},
      {"pyproj", {45, -100}, 20, -150, -5026343.0905521475, -1289264.4157560028},
      {"pyproj", {0, 0}, 0, 90, 9020047.848073646, 0.0},  // equatorial aspect
      {"pyproj", {0, 0}, -45, 60, 4756968.251018399, -5456110.61089425},
      {"pyproj", {-35, 20}, -10, 45, 2773597.863144309, 2452603.8529341817},
      {"pyproj", {-35, 20}, -70, -30, -1809426.0728948207, -4425143.436674435},
      {"pyproj", {50, 175}, 50, -175, 714451.0660133339, 47749.62316014813},  // across the antimeridian
      {"pyproj", {52, 10, "GRS80"}, 89.9, 10, 0.0, 4149162.2329112147},
      {"pyproj", {52, 10, "GRS80"}, 50, 180, 917172.7553897029, 7953879.395345926},
  };
  for (const Row& r : rows) {
    const ProcedureResult got = laea(r.lat, r.lon, r.centre);
    ASSERT_EQ(output_names(got), "x y") << r.lat << ", " << r.lon;
    EXPECT_EQ(residual(got), 0.0);
    EXPECT_NEAR(out(got, "x"), r.x, 1e-5) << r.source << " " << r.lat << ", " << r.lon;
    EXPECT_NEAR(out(got, "y"), r.y, 1e-5) << r.source << " " << r.lat << ", " << r.lon;
  }
  // The documented figures digit for digit.
  const ProcedureResult doc = laea(50, 5, europe);
  EXPECT_EQ(out(doc, "x"), 3962799.45096);
  EXPECT_EQ(out(doc, "y"), 2999718.85316);
}

TEST(ProjectionsAzimuthalEqualArea, CentreLongitudesAndLimits) {
  // The centre maps onto the false origin; without one onto (0.0, 0.0), never a negative zero.
  const ProcedureResult centre = laea(52, 10, {52, 10, "GRS80", 4321000.0, 3210000.0});
  EXPECT_EQ(out(centre, "x"), 4321000.0);
  EXPECT_EQ(out(centre, "y"), 3210000.0);
  const ProcedureResult origin = laea(-35, 20, {-35, 20});
  EXPECT_EQ(out(origin, "x"), 0.0);
  EXPECT_EQ(out(origin, "y"), 0.0);
  EXPECT_FALSE(std::signbit(out(origin, "x")));
  EXPECT_FALSE(std::signbit(out(origin, "y")));
  // The same point written with another turn of longitude.
  const ProcedureResult east = laea(50, -175, {50, 175});
  EXPECT_EQ(out(laea(50, 185, {50, 175}), "x"), out(east, "x"));
  EXPECT_EQ(out(laea(50, 540, {52, 10, "GRS80"}), "y"), out(laea(50, 180, {52, 10, "GRS80"}), "y"));
  // The limits themselves are accepted: lat 89.9, a centre at ±89, 120 degrees from the centre.
  for (double lat0 : {89.0, -89.0}) EXPECT_EQ(output_names(laea(lat0 > 0 ? 80 : -80, 0, {lat0, 0})), "x y") << lat0;
  EXPECT_EQ(output_names(laea(0, 120, {0, 0})), "x y");
}

TEST(ProjectionsAzimuthalEqualArea, RefusesInputsInOrder) {
  const RefusalRow rows[] = {
      {95, 0, {52, 10, "wgs84"}, "the ellipsoid must be WGS84 or GRS80"},
      {k_nan, 0, {52, 10}, "lat must be a finite number"},
      {90, 5, {52, 10}, "lat must lie strictly between -90 and 90 degrees"},
      {50, 540.5, {52, 10}, "lon must be a longitude in degrees (-540 to 540)"},
      {89.95, 5, {52, 10}, "the latitude must lie within 89.9 degrees of the equator"},
      {50, 5, {90, 10}, "lat0 must lie strictly between -90 and 90 degrees"},
      {50, 5, {89.0001, 10}, "the centre must lie within 89 degrees of the equator (the polar aspect is not supported)"},
      {50, 5, {52, k_inf}, "lon0 must be a finite number"},
      {50, 5, {52, 10, "GRS80", k_inf}, "the false easting and northing must be a finite number"},
      {50, 5, {52, 10, "GRS80", 0.0, k_nan}, "the false easting and northing must be a finite number"},
      {0, 121, {0, 0}, "the point must lie within 120 degrees of the centre"},
      {-52, -170, {52, 10}, "the point must lie within 120 degrees of the centre"},  // the antipode
  };
  for (const RefusalRow& r : rows) EXPECT_EQ(error_of(laea(r.lat, r.lon, r.centre)), r.message) << r.message;
}

// --- Azimuthal equidistant ---

TEST(ProjectionsAzimuthalEquidistant, MatchesTheDocumentedValuesAndGeographicLib) {
  struct Row {
    const char* source;
    Centre centre;
    double lat, lon, x, y, distance, azimuth;
  };
  const Row rows[] = {
      {"documented", {51.5, -0.13}, 40.71, -74.01, -5301063.81044, 1760668.82282, 5585806.31834, 288.373133069},
      {"documented", {-37.81, 144.96, "GRS80"}, -33.87, 151.21, 578342.615822, 418382.464223, 713809.545779,
       54.1174104432},
      {"GeographicLib", {51.5, -0.13}, 40.71, -74.01, -5301063.8104384802, 1760668.8228243454, 5585806.3183399225,
       -71.626866931051822 + 360},
      {"GeographicLib", {-37.81, 144.96, "GRS80"}, -33.87, 151.21, 578342.6158222324, 418382.4642228609,
       713809.5457790515, 54.117410443175750},
      {"GeographicLib", {0, 0}, 30, 100, 9476543.8044862710, 5542011.4135839473, 10978104.2528590448,
       59.680324695505945},
      {"GeographicLib", {60, -150}, -20, 120, -11723671.4325604569, -2100350.5270675016, 11910329.3067482766,
       -100.157053174943925 + 360},
      {"GeographicLib", {-60, 30, "GRS80"}, 10, -80, -11778782.7412028648, -2640124.5223303856, 12071038.9096327871,
       -102.633605228540119 + 360},
      {"GeographicLib", {45, 170}, 50, -170, 1419770.5321220343, 738087.3711590470, 1600162.9077523819,
       62.531709280467567},
      {"GeographicLib", {89, 0}, -50, 60, 13272706.4216794316, -7978403.2161879577, 15486111.6370820720,
       121.010645056133200},
  };
  for (const Row& r : rows) {
    const ProcedureResult got = aeqd(r.lat, r.lon, r.centre);
    ASSERT_EQ(output_names(got), "x y distance azimuth") << r.lat << ", " << r.lon;
    EXPECT_EQ(residual(got), 0.0);
    EXPECT_NEAR(out(got, "x"), r.x, 5e-5) << r.source << " " << r.lat << ", " << r.lon;
    EXPECT_NEAR(out(got, "y"), r.y, 5e-5) << r.source << " " << r.lat << ", " << r.lon;
    EXPECT_NEAR(out(got, "distance"), r.distance, 5e-5) << r.source << " " << r.lat << ", " << r.lon;
    EXPECT_NEAR(out(got, "azimuth"), r.azimuth, 1e-9) << r.source << " " << r.lat << ", " << r.lon;
  }
  const ProcedureResult doc = aeqd(40.71, -74.01, {51.5, -0.13});
  EXPECT_EQ(out(doc, "x"), -5301063.81044);
  EXPECT_EQ(out(doc, "y"), 1760668.82282);
  EXPECT_EQ(out(doc, "distance"), 5585806.31834);
  EXPECT_EQ(out(doc, "azimuth"), 288.373133069);
}

TEST(ProjectionsAzimuthalEquidistant, FalseOriginMeridiansAndTheFullTurn) {
  // The false origin shifts x and y only.
  const ProcedureResult plain = aeqd(-33.87, 151.21, {-37.81, 144.96, "GRS80"});
  const ProcedureResult moved = aeqd(-33.87, 151.21, {-37.81, 144.96, "GRS80", 500000.0, 10000000.0});
  EXPECT_NEAR(out(moved, "x"), 500000 + out(plain, "x"), 5e-5);
  EXPECT_NEAR(out(moved, "y"), 10000000 + out(plain, "y"), 5e-5);
  EXPECT_EQ(out(moved, "distance"), out(plain, "distance"));
  EXPECT_EQ(out(moved, "azimuth"), out(plain, "azimuth"));
  // Due north: azimuth 0.0 and x exactly FE. Due south: azimuth 180.0 and x exactly FE too (sin 180° is 0,
  // where that of the rounded π left 7e-10 m).
  const ProcedureResult north = aeqd(30, 20, {10, 20, "WGS84", 1000.0});
  EXPECT_EQ(out(north, "azimuth"), 0.0);
  EXPECT_EQ(out(north, "x"), 1000.0);
  const ProcedureResult south = aeqd(-40, 20, {10, 20});
  // And over the pole, half a turn of longitude away (GeodSolve -i: azi1 0 exactly).
  EXPECT_EQ(out(aeqd(0, 180, {51.5, 0}), "x"), 0.0);
  EXPECT_EQ(out(laea(60, 180, {40, 0}), "x"), 0.0);
  EXPECT_EQ(out(south, "azimuth"), 180.0);
  EXPECT_EQ(out(south, "x"), 0.0);
  EXPECT_NEAR(out(south, "y"), -5535383.8635848872, 1e-5);  // GeodSolve -i: 5535383.8635848872 m due south
  // An azimuth within 5e-10 below 360 is written 360.0: the same direction as 0.
  const ProcedureResult turn = aeqd(10, -5e-11, {0, 0});
  EXPECT_EQ(out(turn, "azimuth"), 360.0);
  EXPECT_LT(out(turn, "x"), 0.0);
  // The second form's check at lon 207.258 is the point at -152.742.
  EXPECT_EQ(out(aeqd(-46.502, 207.258, {-51.9, 198.695}), "x"), out(aeqd(-46.502, -152.742, {-51.9, 198.695}), "x"));
  // Limits that pass: a centre at ±89, a point 150 degrees away along the equator.
  EXPECT_EQ(output_names(aeqd(60, 10, {89, 0})), "x y distance azimuth");
  EXPECT_EQ(output_names(aeqd(-60, 10, {-89, 0})), "x y distance azimuth");
  EXPECT_EQ(output_names(aeqd(0, 150, {0, 0})), "x y distance azimuth");
}

TEST(ProjectionsAzimuthalEquidistant, RefusesInputsInOrder) {
  const RefusalRow rows[] = {
      {90, 0, {51.5, 0, "Clarke", k_nan}, "the ellipsoid must be WGS84 or GRS80"},
      {90, 0, {51.5, 0, "WGS84", k_nan}, "the false easting and northing must be a finite number"},
      {90, 0, {95, 0}, "lat0 must lie strictly between -90 and 90 degrees"},
      {90, 0, {89.5, 0}, "lat must lie strictly between -90 and 90 degrees"},  // the pole before the centre
      {k_nan, 0, {51.5, 0}, "lat must be a finite number"},
      {40, 0, {51.5, 541}, "lon0 must be a longitude in degrees (-540 to 540)"},
      {40, -k_inf, {51.5, 0}, "lon must be a finite number"},
      {51.5, 360, {51.5, 0}, "the two points must be distinct"},
      {0, 150.0001, {0, 0}, "the points must be at most 150 degrees apart (the iteration converges slowly towards "
                             "antipodes)"},
      {60, 0, {89.0001, 0}, "the centre must lie within 89 degrees of the equator"},
      {-60, 0, {-89.5, 0}, "the centre must lie within 89 degrees of the equator"},
  };
  for (const RefusalRow& r : rows) EXPECT_EQ(error_of(aeqd(r.lat, r.lon, r.centre)), r.message) << r.message;
}

}  // namespace
}  // namespace telvar::model
