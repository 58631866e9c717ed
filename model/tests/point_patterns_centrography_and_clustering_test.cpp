// Centrography and the tests of a point pattern through the procedure runner and through the solve.
// Reference values, computed once for patterns of our own:
//   CPython 3.11 statistics (fmean, pvariance; weighted fmean) for centres and standard distances;
//   numpy 1.24 linalg.eigh of the covariance with bias=True, axes sqrt(2n/(n-2) lambda), bearing
//   atan2(v_x, v_y) mod 180 of the major eigenvector, for the ellipse;
//   R 4.2 spatstat 3.0-3: nndist, clarkevans and clarkevans.test with correction "none" in the study window,
//   quadratcount and quadrat.test (alternative "clustered") on the bounding rectangle, Kest with correction
//   "none" on the bounding rectangle at distances no pair lies on; scipy 1.10 stats.chi2.sf and
//   stats.norm.isf for the p-values and the z score.
// Kest divides by n(n - 1) where these K values divide by n², so its values are taken times (n - 1)/n;
// clarkevans.test's standard error has the factor √((4 − π)/(4π)) = 0.2613616… where the Clark-Evans
// constant is 0.26136, so its z (norm.isf of half its p-value) is taken times 0.2613616…/0.26136.
// The outputs carry 12 significant digits: values quoted to 12 digits compare exactly, full doubles of
// the references within 1e-11 (relative).
//
// --- Helpers ---
// --- Mean centre and standard distance ---
// --- Weighted mean centre ---
// --- Standard deviational ellipse ---
// --- Nearest-neighbour index ---
// --- Quadrat test ---
// --- Ripley's K and L ---
// --- Through the solve ---
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "geodesy_solve_support.h"
#include "capabilities/point_patterns/point_patterns.h"
#include "runner/registration.h"
#include "runtime/meter.h"

namespace telvar::model {
namespace {

using namespace testing_support;
using Values = std::vector<double>;

// --- Helpers ---

constexpr double k_ref = 1e-11;  // relative tolerance against full-precision references
const double k_inf = std::numeric_limits<double>::infinity();
const double k_nan = std::numeric_limits<double>::quiet_NaN();

// Every named output within `rel` of its expected value, and the second run equal to the first.
void expect_outputs(const ProcedureResult& r, const char* names, std::initializer_list<double> expected, double rel,
                    const std::string& source) {
  ASSERT_EQ(output_names(r), names) << source;
  EXPECT_EQ(residual(r), 0.0) << source;
  std::size_t i = 0;
  for (const auto& [name, value] : r.as_outputs().outputs) {
    if (i == expected.size()) break;
    const double want = expected.begin()[i++];
    if (!std::isnan(want)) {
      EXPECT_TRUE(near_rel(out(r, name), want, rel)) << source << ": " << name;
    }
  }
}

ProcedureResult of_points(const char* key, Values x, Values y) {
  return run(key, {{"x", vec(std::move(x))}, {"y", vec(std::move(y))}});
}

// A pattern x, y and the three outputs expected of a capability of the points alone.
struct PointsCase {
  Values x, y;
  double first, second, third, tolerance;
  const char* source;
};

void expect_points_cases(const char* key, const char* names, std::initializer_list<PointsCase> cases) {
  for (const PointsCase& c : cases)
    expect_outputs(of_points(key, c.x, c.y), names, {c.first, c.second, c.third}, c.tolerance, c.source);
}

// --- Mean centre and standard distance ---

ProcedureResult mean_centre(Values x, Values y) {
  return of_points("orv_mean_center_standard_distance", std::move(x), std::move(y));
}

TEST(PointPatternsMeanCenter, GivesTheCentreAndTheStandardDistance) {
  expect_points_cases("orv_mean_center_standard_distance", "mean_x mean_y std_distance", {
      {{0, 4, 4, 0}, {0, 0, 3, 3}, 2.0, 1.5, 2.5, 0, "first template"},
      {{66.22, 22.52, 31.01, 9.47, 30.78, 75.21, 79.26, 8.23, 98.73, 89.78, 65.19},
       {32.54, 22.39, 81.21, 31.02, 60.1, 58.93, 7.68, 39.93, 77.17, 42.53, 92.08},
       52.4, 49.5981818182, 40.2157598728, 0, "second template"},
      {{3.5}, {-2}, 3.5, -2.0, 0.0, 0, "one point"},
      // The distances are taken from the computed mean, the double just above 0.1.
      {{0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}, 0.1, 0.1, 1.96261557335e-17, 0, "three equal points"},
      {{-1, 1}, {5, 5}, 0.0, 5.0, 1.0, 0, "a zero mean"},
      {{0, 0, 1}, {0, 0, 0}, 0.333333333333, 0.0, 0.4714045207910317, k_ref, "12 significant digits"},
      {{3.2, -1.5, 7.8, 0.4, 5.5}, {2.1, 4.4, -3.3, 0.9, 6.7}, 3.08, 2.16, 4.761092311644461, k_ref,
       "statistics"},
      {{1e6 + 0.25, 1e6 - 3.5, 1e6 + 12.75, 1e6 + 4.0}, {-2e5 + 1.5, -2e5 + 9.25, -2e5 - 6.5, -2e5 + 0.125},
       1000003.375, -199998.90625, 8.22504511765741, k_ref, "statistics, far from the origin"},
  });
}

TEST(PointPatternsMeanCenter, RefusesUnpairedListsAndComputesFarPoints) {
  EXPECT_EQ(error_of(mean_centre({0, 4, 4, 0}, {0, 0, 3})), "give one y per x");
  EXPECT_EQ(error_of(mean_centre({}, {})), "give one y per x");
  // The square of a deviation past the largest double overflowed; the distance itself is in range.
  const ProcedureResult far = mean_centre({1e200, -1e200}, {0, 0});
  ASSERT_EQ(output_names(far), "mean_x mean_y std_distance");
  EXPECT_EQ(out(far, "mean_x"), 0.0);
  EXPECT_EQ(out(far, "std_distance"), 1e200);
  const ProcedureResult sum_past_range = mean_centre({1e308, 1e308, 1e308}, {-1e308, -1e308, -1e308});
  ASSERT_EQ(output_names(sum_past_range), "mean_x mean_y std_distance");
  EXPECT_EQ(out(sum_past_range, "mean_x"), 1e308);
  EXPECT_EQ(out(sum_past_range, "std_distance"), 0.0);
}

// --- Weighted mean centre ---

ProcedureResult weighted(Values x, Values y, Values w) {
  return run("orv_weighted_mean_center", {{"x", vec(std::move(x))}, {"y", vec(std::move(y))}, {"w", vec(std::move(w))}});
}

TEST(PointPatternsWeightedMeanCenter, GivesTheWeightedCentreAndDistance) {
  struct Case {
    Values x, y, w;
    double wmean_x, wmean_y, distance, tolerance;
    const char* source;
  };
  const Case cases[] = {
      {{0, 10, 20}, {0, 0, 10}, {100, 50, 50}, 7.5, 2.5, 9.35414346693, 0, "first template"},
      {{1, 2, 3, 4}, {4, 3, 2, 1}, {1, 2, 3, 4}, 3.0, 2.0, 1.41421356237, 0, "second template"},
      {{5, 7}, {1, 1}, {0, 1}, 7.0, 1.0, 0.0, 0, "a weight of zero"},
      {{5, 7}, {1, 1}, {-0.0, 1}, 7.0, 1.0, 0.0, 0, "a weight of -0.0"},
      {{3.2, -1.5, 7.8, 0.4, 5.5}, {2.1, 4.4, -3.3, 0.9, 6.7}, {2.5, 0.0, 1.25, 4.0, 0.75}, 2.761764705882353,
       1.1470588235294117, 3.605653240970025, k_ref, "statistics"},
  };
  for (const Case& c : cases)
    expect_outputs(weighted(c.x, c.y, c.w), "wmean_x wmean_y weighted_std_distance", {c.wmean_x, c.wmean_y, c.distance},
                   c.tolerance, c.source);

  // Unit weights give the mean centre of the same points.
  const Values x = {66.22, 22.52, 31.01, 9.47, 30.78}, y = {32.54, 22.39, 81.21, 31.02, 60.1};
  const ProcedureResult plain = mean_centre(x, y);
  const ProcedureResult ones = weighted(x, y, {1, 1, 1, 1, 1});
  EXPECT_EQ(out(ones, "wmean_x"), out(plain, "mean_x"));
  EXPECT_EQ(out(ones, "wmean_y"), out(plain, "mean_y"));
  EXPECT_EQ(out(ones, "weighted_std_distance"), out(plain, "std_distance"));
}

TEST(PointPatternsWeightedMeanCenter, RefusesInOrder) {
  struct Case {
    Values x, y, w;
    const char* message;
  };
  const Case cases[] = {
      {{0, 10, 20}, {0, 0, 10}, {1, -1}, "give one y and one weight per x"},  // before any weight
      {{0, 10}, {0, 0, 10}, {1, 1, 1}, "give one y and one weight per x"},
      {{}, {}, {}, "give one y and one weight per x"},
      {{0, 10, 20}, {0, 0, 10}, {1, -1, 1}, "each weight must be zero or positive"},  // though the sum is positive
      {{0, 10, 20}, {0, 0, 10}, {1, k_inf, 1}, "each weight must be zero or positive"},
      {{0, 10, 20}, {0, 0, 10}, {k_nan, 0, 0}, "each weight must be zero or positive"},
      {{0, 10, 20}, {0, 0, 10}, {0, 0, -0.0}, "the weights must not all be zero"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(weighted(c.x, c.y, c.w)), c.message) << c.message;
}

// --- Standard deviational ellipse ---

TEST(PointPatternsEllipse, GivesTheAxesAndTheBearingOfTheMajorAxis) {
  expect_points_cases("orv_standard_deviational_ellipse", "sx sy orientation", {
      {{66.22, 22.52, 31.01, 9.47, 30.78, 75.21, 79.26, 8.23, 98.73, 89.78, 65.19},
       {32.54, 22.39, 81.21, 31.02, 60.1, 58.93, 7.68, 39.93, 77.17, 42.53, 92.08},
       50.130294591, 37.9522267027, 70.1436772398, 0, "first template"},
      {{0, 1, 2, 3, 4, 5}, {0, 1.5, 1.8, 3.2, 3.9, 5.5}, 4.26287682001, 0.324624733188, 43.7667604566, 0,
       "second template"},
      {{-1, 1, 0, 0}, {0, 0, -2, 2}, 2.82842712475, 1.41421356237, 0.0, 0, "axes along x and y, major along y"},
      {{-2, 2, 0, 0}, {0, 0, -1, 1}, 2.82842712475, 1.41421356237, 90.0, 0, "axes along x and y, major along x"},
      // A major axis a hair west of north rounds to 180.0; a hair east of north stays just above 0.
      {{1, -1, -5e-11, 5e-11}, {0, 0, 10, -10}, 14.142135623730951, 1.4142135623730951, 180.0, k_ref,
       "numpy, just west of north"},
      // Within 1e-14 degrees: the bearing comes from pi/2 - theta + 4 pi, whose rounding is that large.
      {{1, -1, 5e-11, -5e-11}, {0, 0, 10, -10}, 14.142135623730951, 1.4142135623730951, 2.893726238034461e-10, 1e-3,
       "numpy, just east of north"},
      {{0, 4, 1}, {0, 1, 3}, 4.169953039727443, 3.0460069456806105, 85.26883889598719, k_ref, "numpy, n = 3"},
      {{3.2, -1.5, 7.8, 0.4, 5.5, 2.2, -0.7}, {2.1, 4.4, -3.3, 0.9, 6.7, 1.1, 5.0}, 6.239736537833838,
       3.8315199440011445, 133.81849228779333, k_ref, "numpy"},
      {{0, 2, 4, 6, 8, 1, 7}, {1, 0.5, -0.5, -1.5, -2.0, 3.0, -4.0}, 5.792612922908485, 1.4302571535754034,
       124.9773752872895, k_ref, "numpy"},
  });
}

TEST(PointPatternsEllipse, RefusesInOrder) {
  const char* const undefined = "the points must not be collinear or circularly symmetric (the axes are undefined)";
  struct Case {
    Values x, y;
    const char* message;
  };
  const Case cases[] = {
      {{0, 1}, {0, 1, 2}, "give one y per x"},
      {{0, 1}, {0, 1}, "give at least 3 points"},
      {{0, 1, 2, 3}, {1, 3, 5, 7}, undefined},                 // on one line
      {{2, 2, 2}, {5, 5, 5}, undefined},                       // coincident
      {{0, 1, 1, 0}, {0, 0, 1, 1}, undefined},                 // the corners of a square
      {{0, 2, 1}, {0, 0, 1.7320508075688772}, undefined},      // an equilateral triangle
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(of_points("orv_standard_deviational_ellipse", c.x, c.y)), c.message) << c.message;
}

// --- Nearest-neighbour index ---

ProcedureResult nni(Values x, Values y, double area) {
  return run("orv_nearest_neighbour_index", {{"x", vec(std::move(x))}, {"y", vec(std::move(y))}, {"area", num(area)}});
}

TEST(PointPatternsNearestNeighbour, GivesTheClarkEvansRatioAndItsTest) {
  struct Case {
    Values x, y;
    double area, d_obs, d_exp, R, z, p_value, tolerance;
    const char* source;
  };
  const Case cases[] = {
      {{1, 2, 8, 9, 5}, {1, 2, 8, 9, 5}, 100, 1.97989898732, 2.2360679775, 0.885437744847, -0.490069234346,
       0.62408490773, 0, "first template"},
      {{0, 10, 0, 10, 5}, {0, 0, 10, 10, 5}, 100, 7.07106781187, 2.2360679775, 3.16227766017, 9.24969359191,
       2.25137130498e-20, 0, "second template"},
      {{1.5, 4.2, 7.7, 9.1, 12.3, 15.8, 17.2, 3.3}, {2.2, 8.1, 5.5, 1.4, 7.7, 3.9, 9.2, 4.6}, 200,
       4.2085551317310594, 2.5, 1.6834220526924237, 3.697982613033767, 0.00021731977062397606, k_ref,
       "spatstat clarkevans.test in [0, 20] x [0, 10], z rescaled to 0.26136; p from scipy norm.sf"},
  };
  for (const Case& c : cases)
    expect_outputs(nni(c.x, c.y, c.area), "d_obs d_exp R z p_value", {c.d_obs, c.d_exp, c.R, c.z, c.p_value},
                   c.tolerance, c.source);
  // Points on one line, and points that share only their x, are accepted.
  EXPECT_EQ(output_names(nni({0, 1, 3}, {0, 0, 0}, 10)), "d_obs d_exp R z p_value");
  EXPECT_EQ(out(nni({0, 0, 1}, {0, 1, 1}, 25), "d_obs"), 1.0);
}

TEST(PointPatternsNearestNeighbour, RefusesInOrder) {
  struct Case {
    Values x, y;
    double area;
    const char* message;
  };
  const Case cases[] = {
      {{0, 1}, {0, 1, 2}, 100, "give one y per x"},
      {{0, 1}, {0, 1}, 100, "give at least 3 points"},
      {{0, 0, 1}, {0, 0, 1}, 0, "the study area must be a positive number"},  // before the repeated point
      {{0, 1, 2}, {0, 1, 2}, -5, "the study area must be a positive number"},
      {{0, 1, 2}, {0, 1, 2}, k_inf, "the study area must be a positive number"},
      {{0, 1, 2}, {0, 1, 2}, k_nan, "the study area must be a positive number"},
      {{0, 1, 0}, {3, 1, 3}, 100, "the points must be distinct"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(nni(c.x, c.y, c.area)), c.message) << c.message;
}

// --- Quadrat test ---

ProcedureResult quadrat(Values x, Values y, Coerced nx, Coerced ny) {
  return run("orv_quadrat_test", {{"x", vec(std::move(x))}, {"y", vec(std::move(y))}, {"nx", nx}, {"ny", ny}});
}
ProcedureResult quadrat(Values x, Values y, long long nx, long long ny) {
  return quadrat(std::move(x), std::move(y), Coerced::integer(nx), Coerced::integer(ny));
}

TEST(PointPatternsQuadrat, CountsTheCellsAndTestsTheCounts) {
  struct Case {
    Values x, y;
    long long nx, ny;
    Values counts;
    double chi2, df, p_value, vmr, tolerance;
    const char* source;
  };
  Values twenty(20, 0.0);
  twenty[0] = twenty[10] = twenty[19] = 1.0;
  const Case cases[] = {
      // (9, 9), (9, 1) and (1, 9) lie on the east or north edge and go into the last column or row.
      {{1, 2, 3, 8, 9, 2, 1, 7, 8, 9}, {1, 1, 2, 8, 9, 8, 9, 1, 2, 1}, 2, 2, {3, 3, 2, 2}, 0.4, 3.0,
       0.940242494839, 0.133333333333, 0, "first template"},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 5, 1, 6, 2, 7, 3, 8, 4, 9}, 3, 1, {3, 3, 4}, 0.2, 2.0, 0.904837418036,
       0.1, 0, "second template"},
      {{0, 5, 10}, {0, 0, 1}, 2, 1, {1, 2}, 0.333333333333, 1.0, 0.563702861651, 0.333333333333, 0,
       "a point on an interior grid line goes east"},
      // x = 1 is the west edge of column 10 exactly, though 1.0 // 0.1 of the doubles is 9.0.
      {{0, 1, 2}, {0, 0, 1}, 20, 1, twenty, 17.0, 19.0, 0.589867822129, 0.894736842105, 0, "exact edges"},
      {{0, 1, 1, 0}, {0, 0, 1, 1}, 2, 2, {1, 1, 1, 1}, 0.0, 3.0, 1.0, 0.0, 0, "evenly spread"},
      {{0, 1, 1, 0}, {0, 0, 1, 1}, 1, 2, {2, 2}, 0.0, 1.0, 1.0, 0.0, 0, "one column, two rows"},
      {{0, 2.5, 4.1, 7.9, 10, 1.2, 5.5, 8.8, 3.3, 6.1, 9.4, 0.7, 2.2},
       {1, 0, 3.7, 6, 2.9, 5.2, 1.8, 4.4, 2.2, 0.6, 5.1, 3.3, 4.8}, 3, 2, {3, 2, 1, 3, 1, 3}, 2.2307692307692308,
       5.0, 0.81637930618975507, 0.4461538461538462, k_ref, "spatstat quadrat.test; scipy chi2.sf agrees"},
      // A clustered pattern: the upper tail from the continued fraction (chi2/2 > df/2 + 1).
      {{0, 0.1, 0.2, 0.3, 0.1, 0.2, 0.3, 0.15, 10, 10}, {0, 0.1, 0.2, 0.1, 0.3, 0.05, 0.25, 0.2, 0, 10}, 2, 2,
       {8, 1, 0, 1}, 16.4, 3.0, 0.00093874205504504166, 5.466666666666667, k_ref,
       "spatstat quadrat.test; scipy chi2.sf agrees"},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = quadrat(c.x, c.y, c.nx, c.ny);
    expect_outputs(r, "chi2 df p_value vmr counts", {c.chi2, c.df, c.p_value, c.vmr}, c.tolerance, c.source);
    expect_list(list_out(r, "counts"), c.counts, 0, c.source);
  }
}

TEST(PointPatternsQuadrat, RefusesInOrderAndLeavesDegenerateSpansToTheRuntime) {
  const Values x = {1, 2, 3}, y = {1, 5, 2};
  struct Case {
    Values x, y;
    Coerced nx, ny;
    const char* message;
  };
  const Case cases[] = {
      {{1}, {1, 2}, Coerced::integer(2), Coerced::integer(2), "give one y per x"},
      {{1}, {1}, Coerced::integer(2), Coerced::integer(2), "give at least 2 points"},
      {x, y, Coerced::integer(1), Coerced::integer(1), "the grid needs at least 2 cells"},
      {x, y, num(2.0), Coerced::integer(2), "the grid needs at least 2 cells"},  // a Float is no count
      {{4, 4, 4}, y, Coerced::integer(2), Coerced::integer(2), "the points must span a rectangle"},
      {x, {7, 7, 7}, Coerced::integer(2), Coerced::integer(2), "the points must span a rectangle"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(quadrat(c.x, c.y, c.nx, c.ny)), c.message) << c.message;
  // A span past the largest double is measured in halves: each point falls in its cell.
  const ProcedureResult wide = quadrat({-1.7e308, 0, 1.7e308}, y, 2, 2);
  ASSERT_EQ(output_names(wide), "chi2 df p_value vmr counts");
  expect_list(list_out(wide, "counts"), {1, 1, 0, 1}, 0, "a span past the largest double");
  // A span of one subnormal is cut into three cells exactly, though its third is 0.0 as a double.
  const ProcedureResult subnormal = quadrat({0, 5e-324}, {0, 1}, 3, 1);
  ASSERT_EQ(output_names(subnormal), "chi2 df p_value vmr counts");
  expect_list(list_out(subnormal, "counts"), {1, 0, 1}, 0, "a subnormal span");
}

// --- Ripley's K and L ---

ProcedureResult ripley(Values x, Values y, Values d) {
  return run("orv_ripley_k", {{"x", vec(std::move(x))}, {"y", vec(std::move(y))}, {"d", vec(std::move(d))}});
}

TEST(PointPatternsRipleyK, CountsThePairsCloserThanEachDistance) {
  struct Case {
    Values x, y, d, K, L;
    double area, tolerance;
    const char* source;
  };
  const Case cases[] = {
      {{0, 1, 2, 8, 9, 10}, {0, 1, 0, 9, 10, 9}, {1.5, 3, 12}, {22.2222222222, 33.3333333333, 44.4444444444},
       {2.65961520268, 3.25735007935, 3.76126389032}, 100.0, 0, "first template"},
      {{0, 10, 0, 10, 5}, {0, 0, 10, 10, 5}, {5, 8}, {0.0, 32.0}, {0.0, 3.19153824321}, 100.0, 0,
       "second template"},
      {{0, 10, 0, 10, 5}, {0, 0, 10, 10, 5}, {8, 5, 8}, {32.0, 0.0, 32.0}, {3.19153824321, 0.0, 3.19153824321},
       100.0, 0, "unsorted, repeated distances"},
      // Pairs exactly 5 apart do not count at 5; three points on a slanted line span a rectangle.
      {{0, 3, 6}, {0, 4, 8}, {5, 6}, {0.0, 21.3333333333}, {0.0, 2.60588006348}, 48.0, 0, "strictly closer"},
      {{0, 0, 1, 1}, {0, 0, 1, 1}, {0.5, 2}, {0.25, 0.75}, {0.282094791774, 0.488602511903}, 1.0, 0,
       "coincident points"},
      {{0.3, 1.1, 2.6, 4.0, 4.4, 7.9, 9.5}, {0.2, 1.9, 0.8, 5.5, 4.1, 9.0, 3.3}, {1.7, 3.9, 6.2, 20},
       {3.3044897959183674, 16.522448979591836, 46.26285714285715, 69.39428571428572},
       {1.0255982502102239, 2.293307405074899, 3.837437268761514, 4.699881614202611}, 80.96, k_ref,
       "spatstat Kest times (n - 1)/n"},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = ripley(c.x, c.y, c.d);
    expect_outputs(r, "K L area", {k_nan, k_nan, c.area}, c.tolerance == 0 ? 0 : k_ref, c.source);
    expect_list(list_out(r, "K"), c.K, c.tolerance, c.source);
    expect_list(list_out(r, "L"), c.L, c.tolerance, c.source);
  }
}

TEST(PointPatternsRipleyK, RefusesInOrder) {
  const Values shared_x = {2, 2, 2};
  struct Case {
    Values x, y, d;
    const char* message;
  };
  const Case cases[] = {
      {{0, 1, 2}, {0, 1}, {1}, "give one y per x"},
      {{0, 1}, {0, 1}, {1}, "give at least 3 points"},
      {{0, 1, 2}, {0, 1, 0}, {}, "give at least one distance"},
      {shared_x, {0, 1, 0}, {1, 0}, "each distance must be a positive number"},  // before the window
      {shared_x, {0, 1, 0}, {-1}, "each distance must be a positive number"},
      {shared_x, {0, 1, 0}, {k_inf}, "each distance must be a positive number"},
      {shared_x, {0, 1, 0}, {1}, "the points must span a rectangle"},
      {{0, 1, 2}, {3, 3, 3}, {1}, "the points must span a rectangle"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(ripley(c.x, c.y, c.d)), c.message) << c.message;
}

// The count of close pairs over plain doubles charges the work meter as the runtime's comparisons and
// additions would: as much as the count over runtime values (a list of Int distances takes that path),
// and a limit reached inside it fails with the work limit.
TEST(PointPatternsRipleyK, CountingChargesTheWorkOfTheRuntime) {
  const V x = float_list({0, 1, 2, 8, 9, 10}), y = float_list({0, 1, 0, 9, 10, 9});
  const V d_floats = float_list({3, 12});
  const V d_ints(py_list_new({py_int(3), py_int(12)}));
  const auto work_of = [&](const V& d) {
    const std::uint64_t before = py_work_count();
    EXPECT_TRUE(run_guarded([&] { return orv_ripley_k_compute(x, y, d); }));
    return py_work_count() - before;
  };
  const std::uint64_t work = work_of(d_floats);
  EXPECT_EQ(work, work_of(d_ints));

  // 15 pairs: the count at 12 is 15 comparisons and 15 additions, followed by 5 units (K's three
  // operations, then the two divisions of L), so these limits fall on its last and its first unit.
  expect_work_limit([&] { return orv_ripley_k_compute(x, y, d_floats); }, work, {work - 6, work - 35, work});
}

// --- Through the solve ---

const std::set<std::string> k_keys = {
    "orv_mean_center_standard_distance", "orv_weighted_mean_center", "orv_standard_deviational_ellipse",
    "orv_nearest_neighbour_index",       "orv_quadrat_test",         "orv_ripley_k",
};

TEST(PointPatternsCentrographySolve, DocumentedFormsAndTheirChecksSolve) { testing_support::expect_documented_forms_solve(k_keys); }

TEST(PointPatternsCentrographySolve, AnswersWithTheValuesInPackOrderOrTheNamedRefusal) {
  struct Case {
    const char* key;
    const char* inputs;
    const char* expected;
  };
  const Case cases[] = {
      {"orv_mean_center_standard_distance", R"({"x": [0, 4, 4, 0], "y": [0, 0, 3, 3]})",
       "SOLVED mean_x=2.0 mean_y=1.5 std_distance=2.5"},
      {"orv_weighted_mean_center", R"({"x": [0, 10, 20], "y": [0, 0, 10], "w": [100, 50, 50]})",
       "SOLVED wmean_x=7.5 wmean_y=2.5 weighted_std_distance=9.35414346693"},
      {"orv_standard_deviational_ellipse", R"({"x": [-2, 2, 0, 0], "y": [0, 0, -1, 1]})",
       "SOLVED sx=2.82842712475 sy=1.41421356237 orientation=90.0"},
      {"orv_nearest_neighbour_index", R"({"x": [1, 2, 8, 9, 5], "y": [1, 2, 8, 9, 5], "area": 100})",
       "SOLVED d_obs=1.97989898732 d_exp=2.2360679775 R=0.885437744847 z=-0.490069234346 p_value=0.62408490773"},
      {"orv_quadrat_test", R"({"x": [1, 2, 3, 8, 9, 2, 1, 7, 8, 9], "y": [1, 1, 2, 8, 9, 8, 9, 1, 2, 1], "nx": 2,)"
                           R"( "ny": 2})",
       "SOLVED chi2=0.4 df=3.0 p_value=0.940242494839 vmr=0.133333333333 counts=[3.0,3.0,2.0,2.0]"},
      {"orv_ripley_k", R"({"x": [0, 1, 2, 8, 9, 10], "y": [0, 1, 0, 9, 10, 9], "d": [1.5, 3, 12]})",
       "SOLVED K=[22.2222222222,33.3333333333,44.4444444444] L=[2.65961520268,3.25735007935,3.76126389032] "
       "area=100.0"},
      // A refusal carries the capability's name; the pack's bounds are the coercion's, before the compute.
      {"orv_standard_deviational_ellipse", R"({"x": [0, 1, 1, 0], "y": [0, 0, 1, 1]})",
       "INVALID_INPUT Standard deviational ellipse of a point pattern: the points must not be collinear or "
       "circularly symmetric (the axes are undefined)."},
      {"orv_nearest_neighbour_index", R"({"x": [1, 2, 1], "y": [1, 2, 1], "area": 100})",
       "INVALID_INPUT Nearest-neighbour index (Clark-Evans ratio) of a point pattern: the points must be distinct."},
      {"orv_mean_center_standard_distance", R"({"x": [1, 2], "y": [1]})",
       "INVALID_INPUT Mean centre and standard distance of a point pattern: give one y per x."},
      {"orv_quadrat_test", R"({"x": [1, 2, 3], "y": [1, 2, 3], "nx": 51, "ny": 2})",
       "INVALID_INPUT nx: must be at most 50, got 51."},
      {"orv_quadrat_test", R"({"x": [1, 2, 3], "y": [1, 5, 3], "nx": 1, "ny": 1})",
       "INVALID_INPUT Quadrat analysis: chi-square test of complete spatial randomness: the grid needs at least 2 "
       "cells."},
  };
  for (const Case& c : cases) EXPECT_EQ(solve_values(c.key, parsed(c.inputs)), c.expected) << c.inputs;
}

}  // namespace
}  // namespace telvar::model
