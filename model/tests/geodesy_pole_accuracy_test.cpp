// Geodesy to the last digit where the integrands are sharp: polygon edges that pass near a pole, starts
// of the direct problem within 1e-4 to 1e-8 degrees of a pole, and the azimuth of lines of a few
// millimetres. Each row names the command that computed its reference, run once:
// - Planimeter -p 10 and GeodSolve -p 12 (GeographicLib 2.1.2, Debian package geographiclib-tools), the
//   polygon's vertices one per line, the direct problem as "lat1 lon1 azi1 s12";
// - for lines under a metre, mpmath at 40 digits (python3-mpmath): the inverse problem's fixed point on ω
//   and its two integrals by mpmath.quad, from the exact doubles of the inputs. GeodSolve's double
//   arithmetic is itself off by 1e-7 to 4e-6 degrees there (the azimuth of a 13 cm line moves 1.8e-7
//   degrees with one unit in the last place of a latitude), so it cannot serve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "formula/v.h"
#include "geodesy_solve_support.h"
#include "kernels/ellipsoid.h"
#include "kernels/geodesic_inverse.h"

namespace telvar::model {
namespace {

using namespace testing_support;

constexpr double k_deg_tolerance = 1e-9;
constexpr double k_area_tolerance_m2 = 1e-4;  // or the relative one, whichever is larger
constexpr double k_area_tolerance_rel = 1e-11;

double angle_gap(double a, double b) { return std::remainder(a - b, 360.0); }

// Edges passing about 1, 0.1, 0.01 and 0.002 degrees from either pole (the pass distance from the
// geodesic's vertex), where the 16-point rule alone was off by 5e-8 to 97 %; the rows of the report first.
TEST(PoleAccuracy, PolygonEdgesPassingNearAPole) {
  struct Row {
    const char* source;
    std::vector<double> lats, lons;
    double area, perimeter;
  };
  const Row rows[] = {
      {"Planimeter -p 10: 88 0; 88 179; 86 89.5 (passes 0.017)", {88, 88, 86}, {0, 179, 89.5}, 99412987280.75000,
       1442108.2373077632},
      {"Planimeter -p 10: 88 0; 88 170; 87 85 (passes 0.17)", {88, 88, 87}, {0, 170, 85}, 70254218152.98438,
       1217308.2933386036},
      {"Planimeter -p 10: 88 0; 88 60; 88 120; 88 170", {88, 88, 88, 88}, {0, 60, 120, 170}, 57997163101.92969,
       1080562.7090067901},
      {"Planimeter -p 10: 0 0; 0 90; 88 45 (edges end near the peak)", {0, 0, 88}, {0, 90, 45},
       61773627434505.28906, 29706821.3221372291},
      {"Planimeter -p 10: 88 0; 88 120; 86 60 (passes 1.0003)", {88, 88, 86}, {0, 120, 60}, 64833103991.67188,
       1160566.7734723254},
      {"Planimeter -p 10: -88 0; -88 120; -86 60", {-88, -88, -86}, {0, 120, 60}, 64833103991.67188,
       1160566.7734723254},
      {"Planimeter -p 10: 88 0; 88 174.3; 86 87.15 (passes 0.0995)", {88, 88, 86}, {0, 174.3, 87.15},
       97247096160.73438, 1424992.7852296806},
      {"Planimeter -p 10: -88 0; -88 174.3; -86 87.15", {-88, -88, -86}, {0, 174.3, 87.15}, 97247096160.73438,
       1424992.7852296806},
      {"Planimeter -p 10: 88 0; 88 179.43; 86 89.715 (passes 0.00995)", {88, 88, 86}, {0, 179.43, 89.715},
       99603113803.01562, 1443623.5580607797},
      {"Planimeter -p 10: -88 0; -88 179.43; -86 89.715", {-88, -88, -86}, {0, 179.43, 89.715}, 99603113803.01562,
       1443623.5580607797},
      {"Planimeter -p 10: 88 0; 88 179.885; 86 89.9425 (passes 0.00201)", {88, 88, 86}, {0, 179.885, 89.9425},
       99802778236.29688, 1445217.6945387137},
      {"Planimeter -p 10: -88 0; -88 179.885; -86 89.9425", {-88, -88, -86}, {0, 179.885, 89.9425},
       99802778236.29688, 1445217.6945387137},
  };
  for (const Row& row : rows) {
    const ProcedureResult r =
        run("orv_geodesic_polygon_area", {{"lats", vec(row.lats)}, {"lons", vec(row.lons)}, {"ellipsoid", text("WGS84")}});
    ASSERT_EQ(output_names(r), "area perimeter") << row.source;
    EXPECT_NEAR(out(r, "area"), row.area, std::max(k_area_tolerance_m2, k_area_tolerance_rel * row.area)) << row.source;
    EXPECT_NEAR(out(r, "perimeter"), row.perimeter, 1e-11 * row.perimeter) << row.source;
  }
}

struct DestinationRow {
  const char* source;
  double lat1, lon1, azimuth, distance;
  double lat2, lon2, azimuth2;
};

void expect_destinations(std::span<const DestinationRow> rows) {
  for (const DestinationRow& row : rows) {
    const ProcedureResult r = run("orv_geodesic_destination", {{"lat1", num(row.lat1)},
                                                               {"lon1", num(row.lon1)},
                                                               {"azimuth", num(row.azimuth)},
                                                               {"distance", num(row.distance)},
                                                               {"ellipsoid", text("WGS84")}});
    ASSERT_EQ(output_names(r), "lat2 lon2 azimuth2") << row.source;
    EXPECT_NEAR(out(r, "lat2"), row.lat2, k_deg_tolerance) << row.source;
    EXPECT_NEAR(angle_gap(out(r, "lon2"), row.lon2), 0.0, k_deg_tolerance) << row.source;
    EXPECT_NEAR(angle_gap(out(r, "azimuth2"), row.azimuth2), 0.0, k_deg_tolerance) << row.source;
  }
}

// The end point of the direct problem from 1e-4 to 1e-8 degrees from either pole: before, a start 1 mm
// from the pole put the end 0.48 m off. Every end here lies at least 0.9 degrees from a pole, where 1e-9
// degrees is the tighter bound.
TEST(PoleAccuracy, DestinationsFromNearAPole) {
  const DestinationRow rows[] = {
      {"GeodSolve -p 12: 89.999999 17.5 135 1234567", 89.999999, 17.5, 135, 1234567, 78.945502814825019,
       62.499996380174380, 179.999996311751175},
      {"GeodSolve -p 12: 89.9999 17.5 135 1234567", 89.9999, 17.5, 135, 1234567, 78.945432785010354,
       62.499638019744822, 179.999631177423851},
      {"GeodSolve -p 12: -89.999999 -123.25 45 87654.321", -89.999999, -123.25, 45, 87654.321, -89.215226677956665,
       -78.250051622200999, 0.000051627043633},
      {"GeodSolve -p 12: 89.999999 0 90 500000", 89.999999, 0, 90, 500000, 85.523391012634363, 89.999987226866921,
       179.999987187781528},
      {"GeodSolve -p 12: 89.9999 -40 30 15000000", 89.9999, -40, 30, 15000000, -45.117698867672836,
       110.000049809760696, 179.999929024822961},
      {"GeodSolve -p 12: -89.9999 100 250 10000000", -89.9999, 100, 250, 10000000, -0.017812004252283,
       -9.999999474767819, -0.000094285387645},
      {"GeodSolve -p 12: 89.99999 -23 135 2000000", 89.99999, -23, 135, 2000000, 72.088142942295576,
       21.999978115584597, 179.999977001333377},
      {"GeodSolve -p 12: -89.99999 77 300 100000", -89.99999, 77, 300, 100000, -89.104690860273308,
       17.000554172861428, -0.000554240525366},
      {"GeodSolve -p 12: 89.999999 -6 250 800000", 89.999999, -6, 250, 800000, 82.837196414716445,
       -75.999992522134775, -179.999992463321576},
      {"GeodSolve -p 12: -89.999999 54 10 15000000", -89.999999, 54, 10, 15000000, 45.117786896313923,
       64.000000172987882, 0.000000246494581},
      {"GeodSolve -p 12: 89.9999999 11 300 10000000", 89.9999999, 11, 300, 10000000, 0.017777506406282,
       -108.999999999515964, -179.999999913106109},
      {"GeodSolve -p 12: -89.9999999 31 30 2000000", -89.9999999, 31, 30, 2000000, -72.088149933441997,
       60.999999845253768, 0.000000162625183},
      {"GeodSolve -p 12: 89.99999999 28 10 100000", 89.99999999, 28, 10, 100000, 89.104695870175618,
       -162.000000111118680, 179.999999888867762},
      {"GeodSolve -p 12: -89.99999999 8 135 800000", -89.99999999, 8, 135, 800000, -82.837196763862579,
       142.999999943730046, 0.000000056712517},
  };
  expect_destinations(rows);
}

// Steps of a nanometre to a centimetre from 1e-5 to 1e-7 degrees from a pole, where the parallel is a few
// centimetres round and the longitude moves by degrees: the arc was added to σ1, a quarter turn that
// keeps only 1e-16 of it, and the end taken from the cosine of the rounded sum (a step of 1e-300 m moved
// the longitude 2e-6 degrees, one of 1 nm was 3 % off). And lines due south or east, whose azimuth's
// cosine or sine was the 1e-16 of the rounded radians: due east along the equator left it by 6e-16
// degrees, and due south to next to the pole would end 1.4e-4 degrees of longitude aside once the arc
// is kept whole. The first rows are the direct problem by mpmath too: Δλ = s / (N cos φ) at 50 digits.
TEST(HardNumbersGeodesy, ShortStepsNextToAPoleAndQuarterTurnAzimuths) {
  const DestinationRow rows[] = {
      {"GeodSolve -p 15: 89.9999999 180 90 0.000000001", 89.9999999, 180, 90, 1e-9, 89.999999900000006,
       -179.999994870289044, 90.000005129710942},
      {"GeodSolve -p 15: 89.9999999 180 270 0.000000001", 89.9999999, 180, 270, 1e-9, 89.999999900000006,
       179.999994870289044, -90.000005129710942},
      {"GeodSolve -p 15: -89.9999999 180 90 0.000000001", -89.9999999, 180, 90, 1e-9, -89.999999900000006,
       -179.999994870289044, 89.999994870289058},
      {"GeodSolve -p 15: 89.9999999 180 90 0 (s = 1e-300)", 89.9999999, 180, 90, 1e-300, 89.9999999, 180, 90},
      {"GeodSolve -p 15: 89.99999 0 90 0.000001", 89.99999, 0, 90, 1e-6, 89.999989999999997, 0.000051297106362,
       90.000051297106367},
      {"GeodSolve -p 15: 89.9999999 10 45 0.01", 89.9999999, 10, 45, 0.01, 89.999999926827741, 69.903791665541291,
       104.903791665541277},
      {"GeodSolve -p 15: 0 180 180 10001965.729", 0, 180, 180, 10001965.729, -89.999999997200177, 180, 180},
      {"GeodSolve -p 15: 0 0 90 1000000", 0, 0, 90, 1000000, 0, 8.983152841195215, 90},
  };
  expect_destinations(rows);
  // Due east along the equator stays on it exactly.
  const ProcedureResult r = run("orv_geodesic_destination", {{"lat1", num(0)},
                                                             {"lon1", num(0)},
                                                             {"azimuth", num(90)},
                                                             {"distance", num(1000000)},
                                                             {"ellipsoid", text("WGS84")}});
  EXPECT_EQ(out(r, "lat2"), 0.0);
}

// The azimuth at the start of lines of 1 mm to 13 cm, where the two points' terms of the azimuth's
// northward part agree in all but their last few digits.
TEST(PoleAccuracy, AzimuthOfShortLines) {
  struct Row {
    double lat1, lon1, lat2, lon2;
    double azimuth, distance;
  };
  // mpmath, 40 digits (see above).
  const Row rows[] = {
      {51.5, -0.13, 51.500001, -0.130001, 328.03004495253151, 0.13114987888921939},
      {51.5, -0.13, 51.5000001, -0.13000005, 342.66841131987795, 0.011654956959214029},
      {-33.9, 151.2, -33.90000008, 151.20000006, 147.97815100812869, 0.01046610691657805},
      {0.0, 10.0, 9e-08, 10.00000004, 24.105640851075173, 0.010902443627135439},
      {87.9, -120, 87.9000003, -119.9999998, 1.3994207253594209, 0.033517735730860259},
      {51.5, -0.13, 51.50000000899, -0.13000000123, 355.11912063322284, 0.0010038481167843537},
      {-33.9, 151.2, -33.900000007, 151.200000004, 154.52237239246405, 0.00086008493151653552},
      {0.0, 10.0, 5e-09, 10.000000006, 50.383585442009239, 0.00086705240946376787},
      {70, 20, 70.0, 20.00000002, 89.999999990603073, 0.00076373088869814491},
      {-60, 0, -60.0000001, 2e-07, 134.95177301490127, 0.015769355963775097},
  };
  const V E = orv_ellipsoid(V::str("WGS84"));
  for (const Row& row : rows) {
    const V inv = orv_geodesic_inverse(E, V(row.lat1), V(row.lon1), V(row.lat2), V(row.lon2));
    const double azimuth = to_f64(inv["az1"]);
    const double s = to_f64(inv["s"]);
    EXPECT_NEAR(angle_gap(azimuth, row.azimuth), 0.0, k_deg_tolerance) << row.lat2 << " " << row.lon2;
    EXPECT_NEAR(s, row.distance, 1e-12) << row.lat2 << " " << row.lon2;
  }
  // The line of the report through the projection, whose outputs keep 12 digits.
  const ProcedureResult r = run("orv_azimuthal_equidistant_forward", {{"lat", num(51.500001)},
                                                                      {"lon", num(-0.130001)},
                                                                      {"lat0", num(51.5)},
                                                                      {"lon0", num(-0.13)},
                                                                      {"ellipsoid", text("WGS84")},
                                                                      {"FE", num(0)},
                                                                      {"FN", num(0)}});
  ASSERT_EQ(output_names(r), "x y distance azimuth");
  EXPECT_NEAR(out(r, "azimuth"), 328.03004495253151, k_deg_tolerance);
}

}  // namespace
}  // namespace telvar::model
