// The area of small geodesic polygons to every digit shown. The area rate along an edge took q(φ) − q(φc),
// two numbers near 1 whose difference on a polygon a metre across is about 1e-7, and lost nine of the
// twelve digits: a 1e-6 degree square at 45 N came out 1e-9 off, one at 87 N 1e-7, a needle 6e-4. Polygons
// of a few hundred kilometres and more keep the digits they had.
//
// Every reference was computed once by /tmp/area_ref.py: python3-mpmath at 60 digits, each edge's inverse
// problem solved on the auxiliary sphere to 1e-55 and its area integral ∫ (a²/2)(q(φ) − q(φc)) dλ taken by
// mpmath.quad, of the polygon whose vertices are the doubles the decimals below round to (those are what
// the computation receives: 45.000001 as a double is 2.5e-9 of a 1e-6 degree side away from the decimal).
// Checked against the local M·N·cos φ·Δφ·Δλ at the mid latitude for the squares (agreeing to 1e-17 at
// 1e-6 degrees, the term of order Δφ² apart), and against Planimeter -p 12 (GeographicLib 2.1.2,
// geographiclib-tools) for the last five, within 3e-14. The tolerance is relative; 5e-12 is every one of
// the twelve digits shown. The thin needle's three edge terms cancel to 1e-6 of their size: its steps of q
// are summed along the edges, so the cancellation leaves their common rounding out.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;

TEST(TruthArea, SmallPolygonsKeepTheirDigits) {
  struct Row {
    const char* polygon;
    const char* ellipsoid;
    double area;  // m², /tmp/area_ref.py
    double tolerance;
    std::vector<double> lats, lons;
  };
  const Row rows[] = {
      {"square 1e-6 deg at 10 N 20 E", "WGS84", 0.0121269650116836, 5e-12,
       {10, 10, 10.000001, 10.000001},
       {20, 20.000001, 20.000001, 20}},
      {"square 1e-6 deg at 0 N", "WGS84", 0.01230907207008275, 5e-12,
       {0, 0, 0.000001, 0.000001},
       {10, 10.000001, 10.000001, 10}},
      {"square 1e-5 deg at 0 N", "WGS84", 1.2309072078828844, 5e-12,
       {0, 0, 0.00001, 0.00001},
       {10, 10.00001, 10.00001, 10}},
      {"square 1e-4 deg at 0 N", "WGS84", 123.09072079263244, 5e-12,
       {0, 0, 0.0001, 0.0001},
       {10, 10.0001, 10.0001, 10}},
      {"square 1e-6 deg at 45 N", "WGS84", 0.008762388823356464, 5e-12,
       {45, 45, 45.000001, 45.000001},
       {10, 10.000001, 10.000001, 10}},
      {"square 1e-5 deg at 45 N", "WGS84", 0.8762388175535291, 5e-12,
       {45, 45, 45.00001, 45.00001},
       {10, 10.00001, 10.00001, 10}},
      {"square 1e-4 deg at 45 N", "WGS84", 87.62381383836798, 5e-12,
       {45, 45, 45.0001, 45.0001},
       {10, 10.0001, 10.0001, 10}},
      {"square 1e-6 deg of latitude at 87 N", "WGS84", 0.001305790731410178, 5e-12,
       {87, 87, 87.000001, 87.000001},
       {10, 10.000002, 10.000002, 10}},
      {"square 1e-5 deg of latitude at 87 N", "WGS84", 0.13057887781378108, 5e-12,
       {87, 87, 87.00001, 87.00001},
       {10, 10.00002, 10.00002, 10}},
      {"square 1e-4 deg of latitude at 87 N", "WGS84", 13.057692102931759, 5e-12,
       {87, 87, 87.0001, 87.0001},
       {10, 10.0002, 10.0002, 10}},
      {"30 vertices on a wavy ring about 1e-4 deg round 37.5 N 122.25 W", "WGS84", 399.83691003734623, 5e-12,
       {37.5000000000, 37.5000258373, 37.5000444443, 37.5000533295, 37.5000562780, 37.5000606218, 37.5000720230,
        37.5000902325, 37.5001086719, 37.5001181883, 37.5001125833, 37.5000923510, 37.5000642276, 37.5000369030,
        37.5000157450, 37.5000000000, 37.4999842550, 37.4999630970, 37.4999357724, 37.4999076490, 37.4998874167,
        37.4998818117, 37.4998913281, 37.4999097675, 37.4999279770, 37.4999393782, 37.4999437220, 37.4999466705,
        37.4999555557, 37.4999741627},
       {-122.2498361386, -122.2498467834, -122.2498741751, -122.2499074792, -122.2499361282, -122.2499558835,
        -122.2499705028, -122.2499880459, -122.2500143970, -122.2500484043, -122.2500819307, -122.2501048123,
        -122.2501114279, -122.2501044749, -122.2500933690, -122.2500882331, -122.2500933690, -122.2501044749,
        -122.2501114279, -122.2501048123, -122.2500819307, -122.2500484043, -122.2500143970, -122.2499880459,
        -122.2499705028, -122.2499558835, -122.2499361282, -122.2499074792, -122.2498741751, -122.2498467834}},
      {"worked example, 1 deg square", "WGS84", 12308778361.469454, 5e-12,
       {0, 0, 1, 1},
       {0, 1, 1, 0}},
      {"clockwise triangle of 2 deg, GRS80", "GRS80", 33669734803.115746, 5e-12,
       {48, 49.5, 47.2},
       {2, 4.5, 6.1}},
      {"quadrilateral of 1000 km", "WGS84", 951804249286.3209, 5e-12,
       {40, 40, 49, 49},
       {-5, 7, 7, -5}},
      {"across the 180th meridian at 17 S", "WGS84", 141069364307.07547, 5e-12,
       {-16, -16, -19, -19},
       {177, -179, -179, 177}},
      {"between 86 and 88 N", "WGS84", 37413728578.60212, 5e-12,
       {86, 86, 88, 88},
       {0, 30, 30, 0}},
  };
  for (const Row& row : rows) {
    const ProcedureResult r =
        run("orv_geodesic_polygon_area",
            {{"lats", vec(row.lats)}, {"lons", vec(row.lons)}, {"ellipsoid", text(row.ellipsoid)}});
    ASSERT_EQ(output_names(r), "area perimeter") << row.polygon;
    EXPECT_TRUE(near_rel(out(r, "area"), row.area, row.tolerance)) << row.polygon;
  }
}

// Polygons a user draws, against the same reference (/tmp/area_ref.py, python3-mpmath at 60 digits) for
// area and perimeter: across the 180th meridian, round Antarctica, next to 88 S, concave, a quarter of the
// sphere, long and thin. Tolerances are relative; 5e-12 is every digit shown. Rings whose terms cancel
// (needles, slivers) are in the next test.
TEST(TruthArea, PolygonsOfEveryShapeMatchTheReference) {
  struct Row {
    const char* polygon;
    double area;       // m², /tmp/area_ref.py
    double perimeter;  // m, the same
    double tolerance;  // of the area
    std::vector<double> lats, lons;
  };
  const Row rows[] = {
      {"14 vertices across 180 (Fiji)", 92133705341.84744429, 1257078.6684548957328, 5e-12,
       {-16.0, -16.2, -16.8, -17.3, -17.9, -18.4, -18.9, -19.2, -18.8, -18.1, -17.4, -16.9, -16.5, -16.1},
       {177.0, 178.5, 179.6, -179.8, -179.2, -179.6, 179.9, 178.8, 177.9, 177.3, 177.1, 177.4, 176.9, 176.6}},
      {"18 vertices round Antarctica, 70 to 85 S", 922623869683.701738, 9884324.4603249327588, 5e-12,
       {-70, -72, -74, -75, -76, -78, -80, -82, -84, -85, -84, -82, -80, -78, -76, -74, -72, -71},
       {0, 20, 40, 60, 80, 100, 120, 140, 160, 170, 175, 160, 140, 120, 100, 80, 60, 30}},
      {"rhombus from 86 to 88 S", 37415931694.311130387, 819107.18565852831191, 5e-12,
       {-88, -87, -86, -87},
       {0, 30, 0, -30}},
      {"0.001 deg square across 180", 12126.946850278411467, 440.4939297216384487, 5e-12,
       {10, 10, 10.001, 10.001},
       {179.9995, -179.9995, -179.9995, 179.9995}},
      {"concave pentagon", 55389986578.27936817, 1176703.2668859268093, 5e-12,
       {0, 0, 2, 1, 2},
       {0, 3, 3, 1.5, 0}},
      {"triangle with 89 deg of equator", 37595869457678.902296, 25252975.14450246049, 5e-12,
       {0, 0, 60},
       {0, 89, 45}},
      {"80 by 80 deg across the equator", 80157775570223.933318, 30871227.16070431008, 5e-12,
       {-40, -40, 40, 40},
       {-60, 20, 20, -60}},
      // In line on a map of degrees, so it looks thin, yet its geodesics bulge apart: the rule of fewer
      // points decides after all.
      {"triangle in line in degrees, 60 deg long", 4586515429679.05302, 17001589.558837630927, 5e-12,
       {0, 30, 60},
       {0, 30, 60.0001}},
      {"band 1e-4 deg wide over 80 deg of equator", 118523232.60245897126, 17811140.641762719447, 5e-12,
       {0, 0.0001, 0.0001, 0},
       {0, 0, 80, 80}},
  };
  for (const Row& row : rows) {
    const ProcedureResult r =
        run("orv_geodesic_polygon_area", {{"lats", vec(row.lats)}, {"lons", vec(row.lons)}, {"ellipsoid", text("WGS84")}});
    ASSERT_EQ(output_names(r), "area perimeter") << row.polygon;
    EXPECT_TRUE(near_rel(out(r, "area"), row.area, row.tolerance)) << row.polygon;
    EXPECT_TRUE(near_rel(out(r, "perimeter"), row.perimeter, 5e-12)) << row.polygon;
  }
}

// The significant digits of x as the answer gives it (its shortest form), and x rounded to n of them.
int shown_digits(double x) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific).ptr;
  return static_cast<int>(std::count_if(text, std::find(text, end, 'e'), [](char c) { return c >= '0' && c <= '9'; }));
}
double rounded_to(double x, int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*e", n - 1, x);
  return std::strtod(text, nullptr);
}

// A ring whose edge terms cancel (a needle, a sliver, a diamond a few millimetres wide) gave 12 digits of
// which up to 9 were wrong: the needle at 20 N 1.04070023088e-6 m² (its ninth digit on), the sliver
// 794837.853271 m², the diamond 0.000797765329480 m² (its fourth). Its area now keeps only the digits its
// rounding allows: each digit shown is the reference's rounded to as many, and at least `least` are kept.
// References: /tmp/area_ref.py as above (python3-mpmath, 60 digits, of the doubles the decimals round to).
TEST(TruthArea, ThinRingsStateOnlyDigitsThatAreRight) {
  struct Row {
    const char* polygon;
    double area;  // m², /tmp/area_ref.py
    int least;    // digits kept at least
    std::vector<double> lats, lons;
    double perimeter = 0.0;  // m, the same, where known
  };
  const Row rows[] = {
      {"needle 7 m long, 3e-7 m wide, at 20 N", 1.0407002279545428245e-6, 7,
       {20, 20.00003, 20.00006},
       {30, 30.00001, 30.00002000001},
       13.928386833888980232},
      {"needle 2e-5 deg long, 7e-11 wide, at 0 N", 6.1545359829566835e-06, 6,
       {0, 0.00001, 0.00002},
       {0, 0.00001, 0.0000200001}},
      {"needle 2e-4 deg long, 7e-8 wide, at 45 N", 0.04362018715016892, 9,
       {45, 45.0001, 45.0002},
       {10, 10.0001, 10.0002001}},
      {"sliver 1e-6 deg wide over 60 deg at 10 N", 794837.85319331890303, 6,
       {10, 10.000001, 10.000001, 10},
       {0, 0, 60, 60},
       13136433.362317889243},
      {"diamond 71 km long, 0.7 mm wide, at 50 N", 0.00079745174981813170466, 1,
       {50, 50.00001, 50.00002, 50.00001},
       {0, 0.5, 1, 0.50000001}},
      {"quadrilateral 1 km long, 0.2 m^2, at 4 S", 0.20453121966325918404, 7,
       {-4.120249844491, -4.11752280002, -4.110683853476, -4.11546684878},
       {41.02518026137099, 41.02601315011299, 41.028101884497005, 41.026641072263004}},
      {"quadrilateral 100 m long, 0.0014 m^2, at 50 S", 0.0014057732160074386689, 7,
       {-49.515493780075, -49.515650205331, -49.515516708896, -49.515337354951},
       {49.17219745658801, 49.17292892402202, 49.172304674333986, 49.171465989088006}},
  };
  for (const Row& row : rows) {
    const ProcedureResult r =
        run("orv_geodesic_polygon_area", {{"lats", vec(row.lats)}, {"lons", vec(row.lons)}, {"ellipsoid", text("WGS84")}});
    ASSERT_EQ(output_names(r), "area perimeter") << row.polygon;
    const double area = out(r, "area");
    const int digits = shown_digits(area);
    EXPECT_EQ(area, rounded_to(row.area, digits)) << row.polygon << ": " << digits << " digits";
    EXPECT_GE(digits, row.least) << row.polygon;
    if (row.perimeter > 0) {
      EXPECT_TRUE(near_rel(out(r, "perimeter"), row.perimeter, 5e-12)) << row.polygon;
    }
  }
}

}  // namespace
}  // namespace telvar::model
