// Geodesy between close latitudes, next to a pole and between close points, where a difference of two
// values of one function of the latitude (meridian distance, authalic q, isometric latitude) or of two ECEF
// positions keeps few of its digits. Each row names the tool that computed its reference, run once:
// python3-mpmath at 40 to 50 digits on the exact doubles of the inputs, WGS84 — the meridian arc and the
// cell area as mpmath.quad of M(φ) and of b² cos φ/(1 − e² sin²φ)² times Δλ, the rhumb line from
// ψ(φ2) − ψ(φ1) and that quadrature of M(φ), ENU as the rotated difference of the two ECEF positions, the
// orthographic and gnomonic views by their formulas on the sphere of 6371 km.
// Outputs carry 12 significant digits, so every row holds within 1e-11 relative (components of ENU within
// 1e-11 of the offset's length) and the bearings within 1e-9 degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

constexpr double k_rel = 1e-11;

// Before, the arc was m(φ2) − m(φ1): 1.8e-7 relative off for latitudes 1e-7 degrees apart, 4e-3 for 1e-12.
TEST(CloseLatitudeAccuracy, MeridianArc) {
  struct Row {
    const char* source;
    double lat1, lat2, distance;
  };
  const Row rows[] = {
      {"mpmath: 1e-7 degrees", 45, 45.0000001, 0.011113177871384952},
      {"mpmath: 1e-12 degrees", 45, 45.000000000001, 1.1133906678678874e-07},
      {"mpmath: the last 1e-5 degrees to the pole", 89.99999, 90, 1.116939795945807},
      {"mpmath: southern, 1e-7 degrees", -30, -29.9999999, 0.011085244379020687},
  };
  for (const Row& row : rows) {
    const ProcedureResult r =
        run("orv_meridian_arc", {{"lat1", num(row.lat1)}, {"lat2", num(row.lat2)}, {"ellipsoid", text("WGS84")}});
    ASSERT_EQ(output_names(r), "distance m1 m2") << row.source;
    EXPECT_TRUE(near_rel(out(r, "distance"), row.distance, k_rel)) << row.source;
  }
}

// Before, the cell took q(φ2) − q(φ1): the last micro-degree to the pole was 45 % off, a cell 1e-10 degrees
// high 1.6e-4.
struct CellRow {
  const char* source;
  double lat1, lat2, lon1, lon2, area;
};

void expect_cell_areas(std::span<const CellRow> rows) {
  for (const CellRow& row : rows) {
    const ProcedureResult r = run("orv_graticule_cell_area", {{"lat1", num(row.lat1)},
                                                              {"lat2", num(row.lat2)},
                                                              {"lon1", num(row.lon1)},
                                                              {"lon2", num(row.lon2)},
                                                              {"ellipsoid", text("WGS84")}});
    ASSERT_EQ(output_names(r), "area fraction_of_ellipsoid") << row.source;
    EXPECT_TRUE(near_rel(out(r, "area"), row.area, k_rel)) << row.source;
  }
}

TEST(CloseLatitudeAccuracy, GraticuleCellArea) {
  const CellRow rows[] = {
      {"mpmath: 1e-7 degrees high", 45, 45.0000001, 0, 1, 876.2389022330414},
      {"mpmath: 1e-10 degrees high", 45, 45.0000000001, 0, 1, 0.8762545303766962},
      {"mpmath: the last 1e-6 degrees to the pole", 89.999999, 90, 0, 1, 0.0001088696681743444},
      {"mpmath: southern, 1e-5 by 1e-3 degrees", -60, -59.99999, 100, 100.001, 62.168067506833694},
  };
  expect_cell_areas(rows);
}

// Caps within 1e-8 to 1e-13 degrees of a pole: the cosine of the mean latitude came from the mean rounded
// to a double next to 90, which keeps few digits of its distance from the pole (the cap 1e-13 degrees
// across was 14 % too large, the one of 1e-8 degrees 1.4e-6).
TEST(HardNumbersGeodesy, GraticuleCapsNextToAPole) {
  const CellRow rows[] = {
      {"mpmath 60 digits, (a^2/2)(q2 - q1) 2 pi: the last 1e-13 degrees", 89.9999999999999, 90, 0, 360,
       3.8783400151623e-16},
      {"mpmath 60 digits: the first 1e-13 degrees north of the south pole", -90, -89.9999999999999, -180, 180,
       3.8783400151623e-16},
      {"mpmath 60 digits: the last 1e-8 degrees", 89.99999999, 90, 0, 360, 3.91930315296679e-6},
      {"mpmath 60 digits: the last 1e-6 degrees, all round", 89.999999, 90, 0, 360, 0.039193080542764},
  };
  expect_cell_areas(rows);
}

// Before, Δψ and Δm were differences of two near values: 5 cm off over 1116 km along a parallel crossed
// 5e-7 degrees aslant.
TEST(CloseLatitudeAccuracy, RhumbLineInverse) {
  struct Row {
    const char* source;
    double lat1, lon1, lat2, lon2, distance, bearing;
  };
  const Row rows[] = {
      {"mpmath: 1e-5 degrees north over half a degree", 45, 0, 45.00001, 0.5, 39423.41413386434, 89.99838487305983},
      {"mpmath: across the antimeridian, 5e-7 degrees south", -60, 170, -60.0000005, -170, 1116000.0230287432,
       90.0000028599703},
      {"mpmath: near the 89th parallel", 88.9, 0, 88.90001, 120, 257307.15969211544, 89.99975128675845},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = run("orv_rhumb_line_inverse", {{"lat1", num(row.lat1)},
                                                             {"lon1", num(row.lon1)},
                                                             {"lat2", num(row.lat2)},
                                                             {"lon2", num(row.lon2)},
                                                             {"ellipsoid", text("WGS84")}});
    ASSERT_EQ(output_names(r), "distance bearing") << row.source;
    EXPECT_TRUE(near_rel(out(r, "distance"), row.distance, k_rel)) << row.source;
    EXPECT_NEAR(out(r, "bearing"), row.bearing, 1e-9) << row.source;
  }
}

// Before, the ECEF positions (some 6e6 m) were subtracted in doubles: nanometres of noise, so a point 1 mm
// above read u = 0.0010000004053 and one 1 mm south had an east component of 1.4e-10 m.
struct EnuRow {
  const char* source;
  double lat0, lon0, h0, lat, lon, h;
  double e, n, u;
};

void expect_enu(std::span<const EnuRow> rows) {
  for (const EnuRow& row : rows) {
    const ProcedureResult r = run("orv_geodetic_to_enu", {{"lat0", num(row.lat0)},
                                                          {"lon0", num(row.lon0)},
                                                          {"h0", num(row.h0)},
                                                          {"lat", num(row.lat)},
                                                          {"lon", num(row.lon)},
                                                          {"h", num(row.h)},
                                                          {"ellipsoid", text("WGS84")}});
    ASSERT_EQ(output_names(r), "e n u slant_range") << row.source;
    const double length = std::hypot(row.e, row.n, row.u);
    EXPECT_NEAR(out(r, "e"), row.e, 1e-11 * length) << row.source;
    EXPECT_NEAR(out(r, "n"), row.n, 1e-11 * length) << row.source;
    EXPECT_NEAR(out(r, "u"), row.u, 1e-11 * length) << row.source;
    EXPECT_TRUE(near_rel(out(r, "slant_range"), length, k_rel)) << row.source;
  }
}

TEST(ClosePointAccuracy, EnuOfNearbyPoints) {
  const EnuRow rows[] = {
      {"mpmath: a millimetre up and a hair aside", 46.017, 7.75, 1673, 46.0170000001, 7.7500000001, 1673.001,
       7.745985614062321e-06, 1.1117493428292058e-05, 0.0009999999999763388},
      {"mpmath: a millimetre south", -33.9, 151.2, 50, -33.90000001, 151.2, 50.0, 0.0, -0.0011092146289846724,
       -9.679724494441483e-14},
      {"mpmath: two micrometres east next to the pole", 89.9999, 30, 0, 89.9999, 30.00001, 0, 1.9494276979519133e-06,
       1.70119659287473e-13, -2.969148177038935e-19},
  };
  expect_enu(rows);
}

// Separations far below the digits of an ECEF position: the height was added to N before the offset was
// taken (at 30 digits, so 1e-300 m up was no offset), and the slant range squared the offset, which
// underflows below 1e-154 m. Both gave a slant range of 0 beside a nonzero e, and the look angles then
// refused "the target must differ from the observer".
TEST(HardNumbersCoordinates, SeparationsFarBelowAMetre) {
  const EnuRow rows[] = {
      {"mpmath 50 digits, a·Δλ: 1e-300 degrees east on the equator", 0, 0, 0, 0, 1e-300, 0,
       1.1131949079327357e-295, 0, 0},
      {"exact: 1e-300 m straight up", 10, 0, 0, 10, 0, 1e-300, 0, 0, 1e-300},
      {"exact: 1000.0000000000001 − 1000 m straight up", 10, 0, 1000, 10, 0, 1000.0000000000001, 0, 0,
       1.1368683772161603e-13},
      {"mpmath 50 digits, a·Δλ: 1e-160 degrees east", 0, 0, 0, 0, 1e-160, 0, 1.1131949079327357e-155, 0, 0},
  };
  expect_enu(rows);
  const ProcedureResult r = run("orv_look_angles", {{"lat0", num(10)},
                                                    {"lon0", num(0)},
                                                    {"h0", num(0)},
                                                    {"lat", num(10)},
                                                    {"lon", num(0)},
                                                    {"h", num(1e-300)},
                                                    {"ellipsoid", text("WGS84")}});
  ASSERT_EQ(output_names(r), "azimuth elevation slant_range");
  EXPECT_EQ(out(r, "elevation"), 90.0);
  EXPECT_EQ(out(r, "slant_range"), 1e-300);
}

// Longitudes stay in (−180, 180]: a point a hair west of the 180th meridian, where atan2 gives −π, read
// −180 from the ECEF conversion and the local frame built on it.
TEST(HardNumbersCoordinates, JustWestOfTheAntimeridianReads180) {
  const ProcedureResult from_ecef[] = {
      run("orv_ecef_to_geodetic",
          {{"X", num(-6378137)}, {"Y", num(-1e-300)}, {"Z", num(0)}, {"ellipsoid", text("WGS84")}}),
      run("orv_ecef_to_geodetic",
          {{"X", num(-6378137)}, {"Y", num(-1e-10)}, {"Z", num(1000)}, {"ellipsoid", text("WGS84")}}),
      run("orv_enu_to_geodetic", {{"lat0", num(10)},
                                  {"lon0", num(180)},
                                  {"h0", num(0)},
                                  {"e", num(-1e-10)},
                                  {"n", num(0)},
                                  {"u", num(0)},
                                  {"ellipsoid", text("WGS84")}}),
  };
  for (const ProcedureResult& r : from_ecef) EXPECT_EQ(out(r, "lon"), 180.0) << output_names(r);
}

// A target on the observer's own vertical lies straight up or down, with no east or north part: the
// rotation of the offset left 1e-31 of it there, so a point 1e8 m overhead was seen at azimuths of 0,
// 26.6 or 270 degrees by the latitude.
TEST(HardNumbersCoordinates, TargetsOnTheVerticalHaveNoHorizontalPart) {
  struct Row {
    double lat, h0, h;
  };
  const Row rows[] = {{45, 0, 1e8}, {30, 0, 1e8}, {0, 0, 1e8}, {-60, 0, 1e8}, {30, 100, -100}, {89.9, 0, 1}};
  for (const Row& row : rows) {
    const auto at = [&](const char* id, double lon) {
      return run(id, {{"lat0", num(row.lat)},
                      {"lon0", num(40)},
                      {"h0", num(row.h0)},
                      {"lat", num(row.lat)},
                      {"lon", num(lon)},
                      {"h", num(row.h)},
                      {"ellipsoid", text("WGS84")}});
    };
    const ProcedureResult enu = at("orv_geodetic_to_enu", 400);
    EXPECT_EQ(out(enu, "e"), 0.0) << row.lat;
    EXPECT_EQ(out(enu, "n"), 0.0) << row.lat;
    EXPECT_EQ(out(enu, "u"), row.h - row.h0) << row.lat;
    const ProcedureResult look = at("orv_look_angles", 40);
    EXPECT_EQ(out(look, "azimuth"), 0.0) << row.lat;
    EXPECT_EQ(out(look, "elevation"), row.h > row.h0 ? 90.0 : -90.0) << row.lat;
  }
}

// Before, y was R (cos φ0 sin φ − sin φ0 cos φ cos Δλ), a difference of near products: 1.8e-9 relative off
// a centimetre from the centre, and the cosine of a latitude next to the pole lost digits of its own.
TEST(ClosePointAccuracy, SphereViewsNearTheCentre) {
  struct Row {
    const char* source;
    double lat, lon, lat0, lon0;
    double ortho_y, gnomonic_y;
  };
  const Row rows[] = {
      {"mpmath: a centimetre from the centre", 40.0000001, -100.0000001, 40, -100, 0.011119492799177432,
       0.011119492799177432},
      {"mpmath: across the pole from a centre next to it", 89.9999, 80, 89.99999, -100, 12.231441931616024,
       12.231441931638566},
      {"mpmath: a hair from the centre", 60, 5, 60.0000000001, 5.0000000001, -1.1119691106351072e-05,
       -1.1119691106351072e-05},
  };
  for (const Row& row : rows)
    for (const char* key : {"orv_orthographic_forward", "orv_gnomonic_forward"}) {
      const ProcedureResult r = run(key, {{"lat", num(row.lat)},
                                          {"lon", num(row.lon)},
                                          {"lat0", num(row.lat0)},
                                          {"lon0", num(row.lon0)},
                                          {"R", num(6371000)}});
      ASSERT_EQ(output_names(r), "x y") << row.source << " " << key;
      const double want = std::string(key) == "orv_gnomonic_forward" ? row.gnomonic_y : row.ortho_y;
      EXPECT_TRUE(near_rel(out(r, "y"), want, k_rel)) << row.source << " " << key;
    }
}

// Before, cos φ was the cosine of the rounded radians, whose 1e-16 absolute error is 1.3e-4 of cos φ at
// 89.99999999999 degrees: the parallel's radius and the cylinders' scale along a parallel next to a pole.
TEST(NearPoleAccuracy, CosineOfALatitudeNextToAPole) {
  struct Row {
    const char* source;
    double lat;
    double radius, distance;
  };
  const Row rows[] = {
      {"mpmath: N cos φ at 89.9999999", 89.9999999, 0.011169397292805965, 0.00019494275822280524},
      {"mpmath: N cos φ at 89.99999999999", 89.99999999999, 1.1174359089185622e-06, 1.950293579064438e-08},
      {"mpmath: N cos φ at -89.999999", -89.999999, 0.1116939792771273, 0.0019494276930401876},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = run("orv_parallel_arc", {{"lat", num(row.lat)},
                                                       {"lon1", num(0)},
                                                       {"lon2", num(1)},
                                                       {"ellipsoid", text("WGS84")}});
    ASSERT_EQ(output_names(r), "distance radius") << row.source;
    EXPECT_TRUE(near_rel(out(r, "radius"), row.radius, k_rel)) << row.source;
    EXPECT_TRUE(near_rel(out(r, "distance"), row.distance, k_rel)) << row.source;
  }
  // mpmath: R Δλ cos φ_ts and R sin φ / cos φ_ts with the true parallel at 89.99999999.
  const ProcedureResult cea = run("orv_cylindrical_equal_area_forward", {{"lat", num(10)},
                                                                        {"lon", num(10)},
                                                                        {"lat_ts", num(89.99999999)},
                                                                        {"lon0", num(0)},
                                                                        {"R", num(6371000)}});
  ASSERT_EQ(output_names(cea), "x y");
  EXPECT_TRUE(near_rel(out(cea, "x"), 0.00019407163630740334, k_rel));
  EXPECT_TRUE(near_rel(out(cea, "y"), 6338707915414417.0, k_rel));
  const ProcedureResult eqc = run("orv_equirectangular_forward", {{"lat", num(10)},
                                                                 {"lon", num(10)},
                                                                 {"lat_ts", num(89.99999999)},
                                                                 {"lat0", num(0)},
                                                                 {"lon0", num(0)},
                                                                 {"R", num(6371000)}});
  ASSERT_EQ(output_names(eqc), "x y");
  EXPECT_TRUE(near_rel(out(eqc, "x"), 0.00019407163630740334, k_rel));
}

// Before, ξ was the arcsine of q/q_p, a ratio next to 1 near a pole: 1.1e-9 relative off at 89.9999999.
TEST(NearPoleAccuracy, AuthalicLatitude) {
  struct Row {
    const char* source;
    double lat, authalic;
  };
  const Row rows[] = {
      {"mpmath: asin(q/q_p) at 50 digits", 89.9999999, 89.99999989955131},
      {"mpmath: asin(q/q_p) at 50 digits", -89.999999, -89.99999899551304},
      {"mpmath: asin(q/q_p) at 50 digits", 89.99, 89.98995513041588},
      {"mpmath: asin(q/q_p) at 50 digits", 45.0000001, 44.87170297343309},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = run("orv_auxiliary_latitudes", {{"lat", num(row.lat)}, {"ellipsoid", text("WGS84")}});
    ASSERT_EQ(output_names(r), "geocentric reduced conformal authalic rectifying") << row.lat;
    EXPECT_TRUE(near_rel(out(r, "authalic"), row.authalic, k_rel)) << row.source << " " << row.lat;
  }
}

}  // namespace
}  // namespace telvar::model
