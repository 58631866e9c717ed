// The geodesic capabilities through the procedure runner: destination, midpoint and polygon area.
// Reference values: the destinations and midpoints from Vincenty's direct and inverse formulas
// (T. Vincenty, Survey Review 23(176), 1975), the polygon's geodesic edge by integrating the geodesic
// equations in longitude with mpmath at 25 digits; each computed once with python3.
//
// --- Destination ---
// --- Midpoint ---
// --- Polygon area ---
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr double k_inf = std::numeric_limits<double>::infinity();

// --- Destination ---

ProcedureResult destination(double lat1, double lon1, double azimuth, double distance,
                            const char* ellipsoid = "WGS84") {
  return run("orv_geodesic_destination", {{"lat1", num(lat1)},
                                          {"lon1", num(lon1)},
                                          {"azimuth", num(azimuth)},
                                          {"distance", num(distance)},
                                          {"ellipsoid", text(ellipsoid)}});
}

TEST(GeodesyDestination, SolvesTheDocumentedQuestions) {
  struct Case {
    double lat1, lon1, azimuth, distance;
    const char* ellipsoid;
    double lat2, lon2, azimuth2;
  };
  const Case cases[] = {
      {52.2, 0.12, 45, 100000, "WGS84", 52.8308364667696, 1.1691459505318846, 45.832536554000356},
      {-33.87, 151.21, 240, 2000000, "GRS80", -41.18543194416212, 130.45031442296028, 252.7593959541622},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = destination(c.lat1, c.lon1, c.azimuth, c.distance, c.ellipsoid);
    ASSERT_EQ(output_names(r), "lat2 lon2 azimuth2") << c.lat1;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_TRUE(near_rel(out(r, "lat2"), c.lat2, 1e-10)) << c.lat1;
    EXPECT_TRUE(near_rel(out(r, "lon2"), c.lon2, 1e-10)) << c.lat1;
    EXPECT_TRUE(near_rel(out(r, "azimuth2"), c.azimuth2, 1e-10)) << c.lat1;
  }
  // The worked example's stated figures.
  const ProcedureResult r = destination(52.2, 0.12, 45, 100000);
  EXPECT_NEAR(out(r, "lat2"), 52.8308, 5e-5);
  EXPECT_NEAR(out(r, "lon2"), 1.1691, 5e-5);
  EXPECT_NEAR(out(r, "azimuth2"), 45.8325, 5e-5);
}

TEST(GeodesyDestination, WholeTurnsOfLongitudeAndAzimuthGiveTheSamePoint) {
  const ProcedureResult base = destination(10, 180, 45, 500000);
  for (double lon1 : {540.0, -540.0}) {
    const ProcedureResult r = destination(10, lon1, 45, 500000);
    EXPECT_EQ(out(r, "lat2"), out(base, "lat2")) << lon1;
    EXPECT_EQ(out(r, "lon2"), out(base, "lon2")) << lon1;
    EXPECT_GT(out(r, "lon2"), -180.0);
    EXPECT_LE(out(r, "lon2"), 180.0);
  }
  const ProcedureResult r45 = destination(52.2, 0.12, 45, 100000);
  const ProcedureResult r405 = destination(52.2, 0.12, 405, 100000);
  EXPECT_NEAR(out(r405, "lat2"), out(r45, "lat2"), 1e-10);
  EXPECT_NEAR(out(r405, "lon2"), out(r45, "lon2"), 1e-10);
  // The longest distance accepted is exactly 15000 km.
  EXPECT_EQ(output_names(destination(0, 0, 30, 15000000)), "lat2 lon2 azimuth2");
}

TEST(GeodesyDestination, RefusesInputsInOrder) {
  struct Case {
    double lat1, lon1, azimuth, distance;
    const char* ellipsoid;
    const char* message;
  };
  const Case cases[] = {
      {95, 0.12, 45, 100000, "Clarke", "the ellipsoid must be WGS84 or GRS80"},  // the ellipsoid first
      {95, 0.12, 45, 100000, "WGS84", "lat1 must lie strictly between -90 and 90 degrees"},
      {90, 0.12, 45, 100000, "WGS84", "lat1 must lie strictly between -90 and 90 degrees"},
      {k_nan, 0.12, 45, 100000, "WGS84", "lat1 must be a finite number"},
      {52.2, 540.5, 45, 100000, "WGS84", "lon1 must be a longitude in degrees (-540 to 540)"},
      {52.2, 0.12, k_nan, 100000, "WGS84", "azimuth must be a finite number"},
      {52.2, 0.12, k_inf, 100000, "WGS84", "azimuth must be a finite number"},
      {52.2, 0.12, 45, 0, "WGS84", "the distance must be a positive number"},
      {52.2, 0.12, 45, -1, "WGS84", "the distance must be a positive number"},
      {52.2, 0.12, 45, 15000000.000000002, "WGS84", "the distance must be at most 15000 km"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(destination(c.lat1, c.lon1, c.azimuth, c.distance, c.ellipsoid)), c.message) << c.message;
}

// --- Midpoint ---

ProcedureResult midpoint(double lat1, double lon1, double lat2, double lon2, const char* ellipsoid = "WGS84") {
  return run("orv_geodesic_midpoint", {{"lat1", num(lat1)},
                                       {"lon1", num(lon1)},
                                       {"lat2", num(lat2)},
                                       {"lon2", num(lon2)},
                                       {"ellipsoid", text(ellipsoid)}});
}

TEST(GeodesyMidpoint, SolvesTheDocumentedQuestions) {
  struct Case {
    double lat1, lon1, lat2, lon2;
    const char* ellipsoid;
    double lat_mid, lon_mid, distance;
  };
  const Case cases[] = {
      {51.5, -0.13, 40.71, -74.01, "WGS84", 52.38495523563504, -41.278590470813754, 5585806.318355407},
      {35.68, 139.69, -33.87, 151.21, "GRS80", 0.912597287723169, 145.51314973667473, 7792095.153195966},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = midpoint(c.lat1, c.lon1, c.lat2, c.lon2, c.ellipsoid);
    ASSERT_EQ(output_names(r), "lat_mid lon_mid distance") << c.lat1;
    EXPECT_EQ(residual(r), 0.0);
    EXPECT_NEAR(out(r, "lat_mid"), c.lat_mid, 1e-9) << c.lat1;
    EXPECT_NEAR(out(r, "lon_mid"), c.lon_mid, 1e-9) << c.lat1;
    EXPECT_TRUE(near_rel(out(r, "distance"), c.distance, 1e-10)) << c.lat1;
  }
}

TEST(GeodesyMidpoint, RefusesInputsInOrder) {
  struct Case {
    double lat1, lon1, lat2, lon2;
    const char* ellipsoid;
    const char* message;
  };
  const Case cases[] = {
      {51.5, -0.13, 40.71, -74.01, "Clarke", "the ellipsoid must be WGS84 or GRS80"},
      {10, 20, 10, 20, "WGS84", "the two points must be distinct"},
      {10, 20, 10, 380, "WGS84", "the two points must be distinct"},
      {0, 0, 0, 160, "WGS84",
       "the points must be at most 150 degrees apart (the iteration converges slowly towards antipodes)"},
      {10, 20, 90, 20, "WGS84", "lat2 must lie strictly between -90 and 90 degrees"},
      {10, 20, 11, k_inf, "WGS84", "lon2 must be a finite number"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(midpoint(c.lat1, c.lon1, c.lat2, c.lon2, c.ellipsoid)), c.message) << c.message;
}

// A midpoint at or near a pole. Over the pole itself (80 N 0 E to 80 N 180 E) the longitude came out as
// 21.32, the last digits of the direct problem's rounding; a metre from the pole a unit in a position's
// last place turns the longitude by 6e-8 degrees, so twelve digits of it claimed what the arithmetic
// cannot hold (89.9999499691 where the symmetry of the ends gives 89.99995, and GeodSolve 89.9999499897).
// References: the latitudes and distances GeodSolve -i, then GeodSolve with half the distance on azi1
// (GeographicLib 2.1.2, geographiclib-tools), to 1e-9 degrees and 1e-10 of the distance; the longitudes
// exact, by the ends' symmetry about the midpoint's meridian or along one meridian over the pole (where
// GeodSolve gives 0 and 180 too); at a pole 0, the convention the explanation states.
TEST(HardNumbersGeodesy, MidpointsAtAndNearAPole) {
  struct Row {
    double lat1, lon1, lat2, lon2, lat_mid, lon_mid, distance;
  };
  const Row rows[] = {
      {80, 0, 80, 180, 90.0, 0.0, 2233651.7147516990},
      {-80, 10, -80, -170, -90.0, 0.0, 2233651.7147516990},
      {80, 0, 80, 179.9999, 89.999991184565104, 89.99995, 2233651.7147508403},
      {80, 0, 80, -179.9999, 89.999991184565104, -89.99995, 2233651.7147508403},
      {80, 0, 80, 179, 89.91184683883111, 89.5, 2233565.7900831201},
      {85, 10, 85, -170.001, 89.999956256793624, 99.9995, 1116911.1772503161},
      {80, 0, 80.0000001, 180, 89.999999950015237, 0.0, 2233651.7035857057},
      {80, 0, 79.9999999, 180, 89.999999950015237, 180.0, 2233651.7259176928},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = midpoint(row.lat1, row.lon1, row.lat2, row.lon2);
    ASSERT_EQ(output_names(r), "lat_mid lon_mid distance") << row.lon2;
    EXPECT_NEAR(out(r, "lat_mid"), row.lat_mid, 1e-9) << row.lat2 << " " << row.lon2;
    EXPECT_EQ(out(r, "lon_mid"), row.lon_mid) << row.lat2 << " " << row.lon2;
    EXPECT_TRUE(near_rel(out(r, "distance"), row.distance, 1e-10)) << row.lat2 << " " << row.lon2;
  }
}

// Points closer than 1e-7 degrees were refused as not distinct, though the inverse keeps the digits of so
// short a line: 1e-9 degrees (0.1 mm) down to one unit in the last place of a longitude of 20. Only equal
// points are the same point. References: the distance from python3-mpmath at 60 digits (each line's
// inverse solved on the auxiliary sphere to 1e-52, its length by mpmath.quad), to 1e-10; pyproj Geod gives
// 0.0001557397066 for the diagonal (3e-7 off). The midpoints halfway in each coordinate, as the lines are
// straight at this scale, to 1e-9 of the span. A line 1e-300 degrees long leaving the equator's node had
// both its ends' spherical longitudes near a half turn, and their gap of 5e-301 degrees was read as
// rounding: the midpoint of (1e-300, 0)-(0, 1e-300) had longitude 0. Its distance there is the flat
// metric's, a·Δ·√((1 − e²)² + 1) (python3-mpmath).
TEST(HardNumbersGeodesy, DistinctPointsAtAnySeparationHaveAMidpoint) {
  struct Row {
    double lat1, lon1, lat2, lon2, distance;
  };
  const Row rows[] = {
      {0, 0, 0, 1e-9, 0.000111319490793274},
      {10, 20, 10, 20.000000001, 0.000109639373139755},
      {10, 20, 10.000000001, 20.000000001, 0.000155739756861158},
      {10, 20, 10, 20.000000000000004, 3.89517268459915e-10},
      {1e-300, 0, 0, 1e-300, 1.5690347193081404e-295},
      {0, 1e-300, 1e-300, 0, 1.5690347193081404e-295},
      {-1e-300, 0, 0, -1e-300, 1.5690347193081404e-295},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = midpoint(row.lat1, row.lon1, row.lat2, row.lon2);
    ASSERT_EQ(output_names(r), "lat_mid lon_mid distance") << row.lon2;
    EXPECT_TRUE(near_rel(out(r, "distance"), row.distance, 1e-10)) << row.lon2;
    const double span = std::max(std::fabs(row.lat2 - row.lat1), std::fabs(row.lon2 - row.lon1));
    EXPECT_NEAR(out(r, "lat_mid"), (row.lat1 + row.lat2) / 2, 1e-9 * span + 1e-11 * std::fabs(row.lat1)) << row.lon2;
    EXPECT_NEAR(out(r, "lon_mid"), (row.lon1 + row.lon2) / 2, 1e-9 * span + 1e-11 * std::fabs(row.lon1)) << row.lon2;
  }
}

// A line from a point a hair off the equator to a point on it: its azimuth in degrees is 90 to the last
// place below 1e-14 degrees of latitude, and the midpoint, reached along that azimuth, stayed on the
// start's parallel (1e-20 to (0, 6) gave 9.99961666446e-21, 1e-10 gave 5.00018173488e-11). Reference:
// GeodSolve -E -I 0.00001 5 0 6 -p 17 (geographiclib-tools 2.1.2) at half the length 111319.4907987647 m
// puts the midpoint at 0.000005000191675; below 1e-5 degrees the ratio lat_mid/lat1 holds to 1e-10,
// and 111319.4907932736 m is GeodSolve's length there.
TEST(HardNumbersGeodesy, MidpointOfALineLeavingTheEquatorByAHair) {
  for (const double lat1 : {1e-10, 1e-20, 1e-300}) {
    const ProcedureResult r = midpoint(lat1, 5, 0, 6);
    ASSERT_EQ(output_names(r), "lat_mid lon_mid distance") << lat1;
    EXPECT_TRUE(near_rel(out(r, "lat_mid"), 0.5000191675 * lat1, 1e-9)) << lat1;
    EXPECT_EQ(out(r, "lon_mid"), 5.5) << lat1;
    EXPECT_TRUE(near_rel(out(r, "distance"), 111319.4907932736, 1e-11)) << lat1;
  }
}

// --- Polygon area ---

ProcedureResult polygon(std::vector<double> lats, std::vector<double> lons, const char* ellipsoid = "WGS84") {
  return run("orv_geodesic_polygon_area",
             {{"lats", vec(std::move(lats))}, {"lons", vec(std::move(lons))}, {"ellipsoid", text(ellipsoid)}});
}

TEST(GeodesyPolygonArea, SolvesTheWorkedExample) {
  const ProcedureResult r = polygon({0, 0, 1, 1}, {0, 1, 1, 0});
  ASSERT_EQ(output_names(r), "area perimeter");
  EXPECT_EQ(residual(r), 0.0);
  EXPECT_TRUE(near_rel(out(r, "area"), 12308778361.4695, 1e-10));
  EXPECT_TRUE(near_rel(out(r, "perimeter"), 443770.917248257, 1e-10));
  // Either orientation, and a ring across the 180th meridian, give the area of their box.
  const ProcedureResult reversed = polygon({1, 1, 0, 0}, {0, 1, 1, 0});
  EXPECT_TRUE(near_rel(out(reversed, "area"), out(r, "area"), 1e-11));
  EXPECT_TRUE(near_rel(out(reversed, "perimeter"), out(r, "perimeter"), 1e-11));
  const ProcedureResult across = polygon({0, 0, 1, 1}, {179, -179, -179, 179});
  EXPECT_TRUE(near_rel(out(across, "area"), 2 * out(r, "area"), 1e-4));
  // Clockwise vertices on GRS80: the area is the magnitude of the negative sum.
  const ProcedureResult cw = polygon({48, 49.5, 47.2}, {2, 4.5, 6.1}, "GRS80");
  EXPECT_EQ(output_names(cw), "area perimeter");
  EXPECT_GT(out(cw, "area"), 0.0);
}

TEST(GeodesyPolygonArea, RefusesRingsInOrder) {
  struct Case {
    std::vector<double> lats, lons;
    const char* message;
  };
  const std::vector<double> many(51, 1.0);
  const Case cases[] = {
      {{0, 0, 1}, {0, 1}, "give one longitude per latitude"},
      {{0, 1}, {0, 1}, "a polygon needs 3 to 50 vertices"},
      {many, many, "a polygon needs 3 to 50 vertices"},
      {{0, 88.5, 1},
       {0, 1, 900},
       "vertices must lie within 88 degrees of the equator (polygons around a pole are not supported)"},
      {{0, 90, 1}, {0, 1, 1}, "each latitude must lie strictly between -90 and 90 degrees"},
      {{0, k_nan, 1}, {0, 1, 1}, "each latitude must be a finite number"},
      {{0, 1, 1}, {0, 1, 541}, "each longitude must be a longitude in degrees (-540 to 540)"},
      {{0, 0, 1, 1, 0}, {0, 1, 1, 0, 0},
       "vertices 5 and 1 are 0 degrees apart: consecutive vertices closer than 1e-7 degrees (about 1 cm) are too "
       "close to measure an edge between them"},
      // Distinct vertices a hair apart are refused by their distance, not called equal.
      {{0, 1e-300, 1, 1}, {0, 0, 1, 0.5},
       "vertices 1 and 2 are 1e-300 degrees apart: consecutive vertices closer than 1e-7 degrees (about 1 cm) are "
       "too close to measure an edge between them"},
      {{0, 0, 10}, {0, 100, 50}, "each edge must span at most 90 degrees"},
      {{80, 80, 80, 80}, {0, 90, 180, 270}, "the polygon must not enclose a pole"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(polygon(c.lats, c.lons)), c.message) << c.message;
  // 88 itself is allowed.
  EXPECT_EQ(output_names(polygon({88, 88, 87}, {0, 10, 5})), "area perimeter");
  EXPECT_EQ(error_of(polygon({0, 0, 1}, {0, 1, 1}, "grs80")), "the ellipsoid must be WGS84 or GRS80");
}

// Rings whose vertices all lie on one meridian or on the equator enclose nothing. The edges leaving south
// or along the equator took their azimuth's sine or cosine from the rounded angle (sin π = 1.2e-16), which
// tilted them off the line: the rings came out with 8e-7 to 3e-4 m² of area instead of the refusal. A
// sliver 1e-300 degrees wide keeps an area in proportion (from 58897.795422 m² at 1e-6 degrees, Planimeter
// 58897.795426, times 1e-294), not that noise; and the longitude iteration stopped at an absolute 1e-15
// radians, which on so thin a line left it 8e-6 off.
TEST(HardNumbersGeodesy, RingsAlongAMeridianOrTheEquatorHaveNoArea) {
  const struct {
    std::vector<double> lats, lons;
  } flat[] = {
      {{0, 10, 20}, {0, 0, 0}},    {{2, 1, 0}, {0, 0, 0}},           {{-30, 10, 20}, {100, 100, 100}},
      {{0, 0, 0}, {0, 1, 2}},      {{0, 0, 0}, {2, 1, 0}},           {{0, 0, 0, 0}, {170, 180, -170, 175}},
      {{0, 0, 0}, {-170, 170, 179}},
  };
  for (const auto& ring : flat) EXPECT_EQ(error_of(polygon(ring.lats, ring.lons)), "the polygon has no area");
  const ProcedureResult sliver = polygon({0, 10, 20}, {0, 0, 1e-300});
  ASSERT_EQ(output_names(sliver), "area perimeter");
  EXPECT_NEAR(out(sliver, "area"), 58897.795426125944e-294, 1e-9 * 58897.795426125944e-294);
}

// The midpoint of a line whose ends lie 1e-9 to 1e-300 degrees of longitude apart: the longitude iteration
// stopped once a pass moved ω by 1e-15 radians, which for so small an ω is the first pass, within f of it
// (the midpoint's longitude was 3.3e-9 relative off at 1e-9 degrees). References: pyproj Geod (WGS84) inv,
// then fwd by half the distance on its azimuth; the 1e-300 row is the 1e-6 one scaled (its fwd underflows).
TEST(HardNumbersGeodesy, MidpointsOfLinesOnNearlyOneMeridian) {
  struct Row {
    double lat1, lon1, lat2, lon2, lat_mid, lon_mid;
  };
  const Row rows[] = {
      {0, 0, 20, 1e-9, 10.002968090187316, 4.845512276651406e-10},
      {-30, 0, 40, 1e-6, 5.016479652911193, 4.694858703257991e-07},
      {-30, 0, 40, 1e-3, 5.016479653101625, 0.0004694858703246149},
      {-30, 0, 40, 1e-300, 5.016479652911195, 4.694858703257991e-301},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = midpoint(row.lat1, row.lon1, row.lat2, row.lon2, "WGS84");
    ASSERT_EQ(output_names(r), "lat_mid lon_mid distance") << row.lon2;
    EXPECT_NEAR(out(r, "lat_mid"), row.lat_mid, 1e-9) << row.lon2;
    EXPECT_NEAR(out(r, "lon_mid"), row.lon_mid, 1e-10 * row.lon_mid) << row.lon2;
  }
}

}  // namespace
}  // namespace telvar::model

namespace telvar::model {
namespace {
using namespace testing_support;

// Ends placed symmetrically about the equator or a meridian have their midpoint on it: the last digits
// of the arc and of the longitude sum cancel to some 1e-15 degrees, which was shown as the latitude
// (1.13315e-15) and drawn as a difference between the ellipsoids. A latitude or longitude that is
// small but real keeps its digits. References: exactly 0 or 180 by the symmetry; the rest pyproj Geod
// (WGS84) inv, then fwd by half the distance on its azimuth, to 1e-9 degrees (the outputs keep 12
// digits) and, where not 0, to 1e-4 of its size (the rounding of the two tools differs by 3e-18 degrees).
TEST(TruthFiguresVGeodesy, SymmetricEndsPutTheMidpointOnTheEquatorOrMeridian) {
  struct Row {
    double lat1, lon1, lat2, lon2, lat_mid, lon_mid;
  };
  const Row rows[] = {
      {10, 170, -10, -170, 0.0, 180.0},  // pyproj: -1.133e-15
      {30, -40, -30, 40, 0.0, 0.0},      // pyproj: 2.126e-15
      {10, -5, -10, 5, 0.0, 0.0},
      {45, 0, -45, 0, 0.0, 0.0},
      {60, 30, -60, -30, 0.0, 0.0},
      {20, -10, 20, 10, 20.285261496200448, 0.0},  // pyproj: lon 3.553e-15
      {10, 170, -9.9999999, -170, 5.079191859143266e-08, -179.99999999845534},
      {1e-13, 0, 1e-13, 1, 9.999950545976e-14, 0.5},
      {0, -0.5, 0, 0.5000001, 0.0, 5.000000002919336e-08},
  };
  for (const Row& row : rows) {
    for (const char* ellipsoid : {"WGS84", "GRS80"}) {
      const ProcedureResult r = midpoint(row.lat1, row.lon1, row.lat2, row.lon2, ellipsoid);
      ASSERT_EQ(output_names(r), "lat_mid lon_mid distance") << row.lat2;
      if (row.lat_mid == 0.0) {
        EXPECT_EQ(out(r, "lat_mid"), 0.0) << row.lat1 << " " << row.lon1 << " " << ellipsoid;
      }
      if (row.lon_mid == 0.0 || row.lon_mid == 180.0) {
        EXPECT_EQ(out(r, "lon_mid"), row.lon_mid) << row.lat1 << " " << row.lon1 << " " << ellipsoid;
      }
      if (std::string_view(ellipsoid) != "WGS84") continue;
      EXPECT_NEAR(out(r, "lat_mid"), row.lat_mid, 1e-9) << row.lat1 << " " << row.lon1;
      EXPECT_NEAR(out(r, "lon_mid"), row.lon_mid, 1e-9) << row.lat1 << " " << row.lon1;
      if (row.lat_mid != 0.0) {
        EXPECT_NEAR(out(r, "lat_mid") / row.lat_mid, 1.0, 1e-4) << row.lat2;
      }
      if (row.lon_mid != 0.0) {
        EXPECT_NEAR(out(r, "lon_mid") / row.lon_mid, 1.0, 1e-4) << row.lon2;
      }
    }
  }
}

}  // namespace
}  // namespace telvar::model
