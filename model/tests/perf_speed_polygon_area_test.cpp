// Fewer Gauss-Legendre points where an integrand is smooth enough: the rules of 4 and 8 points integrate
// polynomials of degree 7 and 15 exactly, give the same doubles and count the same work a point on
// runtime values as on doubles, and polygons whose edges take them keep every digit shown.
//
// The polygon references were computed once with python3-mpmath at 60 digits by the same method as
// those of the small polygons (each edge's inverse solved to 1e-55 on the auxiliary sphere, its area
// integral by mpmath.quad), for the polygon of the doubles nearest the decimals below. Their edges
// take 4, 8 and 16 points, a panel of 16 next to 87 N, and the 20-degree edge two panels.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "formula/float_function.h"
#include "formula/v.h"
#include "base/result.h"
#include "geodesy_solve_support.h"
#include "kernels/quadrature.h"
#include "runtime/meter.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// x^(2n − 1) + x: the highest degree an n-point rule takes exactly.
V power_function(int degree) {
  return make_float_function([degree](const auto& x) {
    auto p = x;
    for (int k = 1; k < degree; ++k) p = p * x;
    return p + x;
  });
}

TEST(PerfSpeedGaussRules, FewerPointsTakeTheirDegreeAlikeOnEitherPath) {
  struct Row {
    int points;
    int degree;
  };
  // The Int start costs the runtime values' path one step more whatever the rule (as with 16 points).
  std::int64_t extra_on_value = -1;
  for (const Row row : {Row{16, 31}, Row{8, 15}, Row{4, 7}}) {
    const V g = power_function(row.degree);
    const double w = 0.9;
    const double exact = std::pow(w, row.degree + 1) / (row.degree + 1) + w * w / 2;
    // From a Float the quadrature runs on doubles; from the Int 0 on runtime values.
    std::uint64_t before = py_work_count();
    const V on_double = orv_gauss_legendre_integrate_width(g, V(0.0), V(w), row.points);
    const std::uint64_t double_work = py_work_count() - before;
    before = py_work_count();
    const V on_value = orv_gauss_legendre_integrate_width(g, V(0), V(w), row.points);
    const std::uint64_t value_work = py_work_count() - before;
    EXPECT_NEAR(on_double.py().as_float(), exact, 4e-16 * exact) << row.points;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(on_double.py().as_float()),
              std::bit_cast<std::uint64_t>(on_value.py().as_float()))
        << row.points;
    if (extra_on_value < 0) extra_on_value = static_cast<std::int64_t>(value_work - double_work);
    EXPECT_EQ(static_cast<std::int64_t>(value_work - double_work), extra_on_value) << row.points;
    EXPECT_LE(extra_on_value, 1);
  }
  // One degree more is beyond the 4-point rule: it takes what it is asked for.
  const V g = power_function(8);
  const double exact = std::pow(0.9, 9) / 9 + 0.81 / 2;
  EXPECT_GT(std::fabs(orv_gauss_legendre_integrate_width(g, V(0.0), V(0.9), 4).py().as_float() - exact), 1e-9);
  EXPECT_THROW(orv_gauss_legendre_integrate_width(g, V(0.0), V(0.9), 5), Defect);
}

TEST(PerfSpeedPolygonArea, EdgesOfFewerPointsKeepEveryDigit) {
  struct Row {
    const char* polygon;
    const char* ellipsoid;
    double area;  // m², mpmath at 60 digits
    std::vector<double> lats, lons;
  };
  const Row rows[] = {
      {"half-degree square at 30 S", "WGS84", 2680506078.710794716, {-30, -30, -29.5, -29.5}, {140, 140.5, 140.5, 140}},
      {"5 deg square at 60 N", "WGS84", 143429416880.64440974, {60, 60, 65, 65}, {-20, -15, -15, -20}},
      {"triangle with a 20 deg edge", "WGS84", 1569116632254.0590081, {10, 25, 12}, {0, 5, 18}},
      {"quadrilateral reaching 87 N", "WGS84", 364483752588.06755542, {80, 80, 87, 87}, {0, 40, 40, 0}},
      {"pentagon of 3 deg edges", "GRS80", 258162759951.83526311, {-5, -6, -3, 0, -1}, {30, 33, 35, 33, 30}},
  };
  for (const Row& row : rows) {
    const ProcedureResult r =
        run("orv_geodesic_polygon_area",
            {{"lats", vec(row.lats)}, {"lons", vec(row.lons)}, {"ellipsoid", text(row.ellipsoid)}});
    ASSERT_EQ(output_names(r), "area perimeter") << row.polygon;
    EXPECT_TRUE(near_rel(out(r, "area"), row.area, 5e-12)) << row.polygon;
  }
}

}  // namespace
}  // namespace telvar::model
