// Answers at the edges of their inputs: surfaces fitted in projected coordinates, polygons far from the
// origin, and error matrices with one huge class. Each row names the tool that computed its reference,
// run once:
// - exact rationals: python3's fractions.Fraction on the exact binary values of the inputs (the doubles
//   the engine receives), with square roots and π by python3-mpmath at 40 to 50 digits;
// - trend surfaces: the normal equations of the raw coordinates solved exactly in Fraction;
// - polygons: the shoelace in Fraction, the smallest enclosing circle as the least of every circle on
//   two or three vertices that holds them all (Fraction), perimeters by mpmath.
// - spatial autocorrelation: the statistics' formulas in Fraction, with z scores by mpmath at 50 digits;
// - ellipses: the covariances in Fraction, the eigenvalues, axes and bearing by mpmath at 60 digits.
// Outputs carry 12 significant digits, so every row holds within 1e-11 relative.
//
// --- Trend surface ---
// --- Polygon compactness ---
// --- Kappa ---
// --- Spatial autocorrelation ---
// --- Weighted mean centre ---
// --- Straight-line fits ---
// --- Standard deviational ellipse ---
// --- Inverse distance weighting ---
// --- Ordinary kriging ---
// --- Hard numbers: spatial statistics, point patterns, geostatistics, vector ---
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geodesy_solve_support.h"

namespace telvar::model {
namespace {

using namespace testing_support;
using Values = std::vector<double>;
using Rows = std::vector<std::vector<double>>;

constexpr double k_rel = 1e-11;

struct Named {
  const char* name;
  double value;
};

void expect_values(const ProcedureResult& r, const char* names, const std::vector<Named>& want,
                   const std::string& source) {
  ASSERT_EQ(output_names(r), names) << source;
  for (const Named& e : want) EXPECT_TRUE(near_rel(out(r, e.name), e.value, k_rel)) << source << " " << e.name;
}

// offset + v·scale for each value.
Values shifted(const Values& v, double offset, double scale = 1.0) {
  Values out;
  for (const double x : v) out.push_back(offset + x * scale);
  return out;
}

// --- Trend surface ---

// Before, the raw coordinates went into the normal equations and every row here was refused as singular.
TEST(TrendSurfaceAccuracy, ProjectedCoordinates) {
  const Values utm_x = {512345, 512390, 512455, 512520, 512360, 512430, 512500, 512410, 512475};
  const Values utm_y = {5412290, 5412310, 5412305, 5412350, 5412400, 5412380, 5412420, 5412470, 5412455};
  const Values utm_z = {101.2, 103.1, 105.9, 109.4, 104.0, 106.8, 110.2, 108.9, 113.5};
  const Values local_x = {1012.5, 1140.25, 1263.75, 1088.0, 1215.5, 1330.0, 1050.75, 1175.0, 1302.25, 1240.5};
  const Values local_y = {10105.5, 10090.25, 10120.0, 10230.75, 10215.5,
                          10245.0, 10360.25, 10340.5,  10375.0,  10290.0};
  const Values local_z = {12.1, 14.3, 15.2, 13.8, 16.9, 18.4, 15.1, 18.2, 21.7, 17.6};
  struct Row {
    const char* source;
    Values x, y, z;
    std::int64_t order;
    Values coefficients;
    double r_squared;
  };
  const Row rows[] = {
      {"Fraction: nine samples at UTM size, order 1", utm_x, utm_y, utm_z, 1,
       {-200600.21520554696, 0.0413530681467777, 0.03316780066916234}, 0.9417811889644464},
      {"Fraction: nine samples at UTM size, order 2", utm_x, utm_y, utm_z, 2,
       {3944787732.3855143, -551.4824474060381, -1405.5150770520825, -6.846611172299731e-05,
        0.00011486569419429556, 0.00012440807097218335},
       0.9679947414716976},
      {"Fraction: local metres, order 1", local_x, local_y, local_z, 1,
       {-152.6548000463704, 0.017393025068432752, 0.014498863551994371}, 0.9197143910477545},
      {"Fraction: local metres, order 2", local_x, local_y, local_z, 2,
       {4929.058029194637, -0.4726124907503912, -0.923449108897264, -3.0181557975244667e-05, 5.484983351072927e-05,
        4.2725634278663346e-05},
       0.9863483145637235},
      {"Fraction: a kilometre square at UTM size",
       {500000, 500400, 501000, 500200, 500800, 500600},
       {5200000, 5200700, 5200100, 5200900, 5200500, 5201000},
       {1, 3, 2, 5, 4, 6},
       1,
       {-22649.208146821846, 0.0009579230080572963, 0.0042636526410026855},
       0.9044634863793324},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = run("orv_trend_surface", {{"x", vec(row.x)},
                                                        {"y", vec(row.y)},
                                                        {"z", vec(row.z)},
                                                        {"order", Coerced::integer(row.order)}});
    ASSERT_EQ(output_names(r), "coefficients r_squared") << row.source;
    expect_list(list_out(r, "coefficients"), row.coefficients, k_rel, row.source);
    EXPECT_TRUE(near_rel(out(r, "r_squared"), row.r_squared, k_rel)) << row.source;
  }
}

// The fit does not depend on where the origin lies: the same samples moved by a whole number of
// kilometres give the same R² and the same coefficients of x², xy and y².
TEST(TrendSurfaceAccuracy, MovingTheOriginKeepsTheFit) {
  const Values x = {0.5, 1.7, 3.2, 4.8, 2.1, 0.9, 3.9, 4.4, 1.3, 2.8};
  const Values y = {0.2, 1.1, 0.7, 2.9, 3.6, 4.1, 4.5, 1.8, 2.4, 3.0};
  const Values z = {2.1, 3.4, 5.9, 9.8, 7.2, 6.1, 11.5, 7.7, 4.3, 6.9};
  auto fit = [&](double dx, double dy) {
    Values mx = x, my = y;
    for (double& v : mx) v += dx;
    for (double& v : my) v += dy;
    return run("orv_trend_surface",
               {{"x", vec(mx)}, {"y", vec(my)}, {"z", vec(z)}, {"order", Coerced::integer(2)}});
  };
  const ProcedureResult here = fit(0, 0);
  const ProcedureResult far = fit(640000, 5120000);
  ASSERT_EQ(output_names(far), "coefficients r_squared");
  EXPECT_TRUE(near_rel(out(far, "r_squared"), out(here, "r_squared"), k_rel));
  const Values a = list_out(here, "coefficients"), b = list_out(far, "coefficients");
  // Moved by about 1e6 with two decimals, the samples keep some 12 digits: the curvature holds to 1e-7.
  for (std::size_t k = 3; k < 6; ++k) EXPECT_TRUE(near_rel(b[k], a[k], 1e-7)) << k;
}

// Before, the values went into the normal equations raw: 1e8 plus halves lost 2e-8 of the slopes, and
// values at 1e300 or 1e-300 overflowed or were refused as equal.
TEST(TrendSurfaceAccuracy, ValuesFarFromZero) {
  const Values x = {0, 1, 2, 0, 1, 2, 0, 1, 2.5};
  const Values y = {0, 0, 0, 1, 1, 1, 2, 2, 2.5};
  const Values z = {1, 2, 3, 2, 3.5, 4, 3, 4, 6};
  const Values slopes = {1.1935823060188542, 1.1935823060188542, -0.10920957215373459, 0.05699782451051487,
                         -0.10920957215373459};
  struct Row {
    const char* source;
    double offset, scale, constant;
  };
  const Row rows[] = {
      {"Fraction: 1e8 plus the values", 1e8, 1, 100000000.9942712},
      {"Fraction: the values times 1e300", 0, 1e300, 0.9942712110224801e300},
      {"Fraction: the values times 1e-300", 0, 1e-300, 0.9942712110224801e-300},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = run("orv_trend_surface", {{"x", vec(x)},
                                                        {"y", vec(y)},
                                                        {"z", vec(shifted(z, row.offset, row.scale))},
                                                        {"order", Coerced::integer(2)}});
    ASSERT_EQ(output_names(r), "coefficients r_squared") << row.source;
    Values want = {row.constant};
    for (const double b : slopes) want.push_back(b * row.scale);
    expect_list(list_out(r, "coefficients"), want, k_rel, row.source);
    EXPECT_TRUE(near_rel(out(r, "r_squared"), 0.9917651324489186, k_rel)) << row.source;
  }
}

// --- Polygon compactness ---

constexpr const char* k_compactness = "area perimeter polsby_popper schwartzberg convex_hull_ratio reock";

// Before, the shoelace and the circle took raw coordinates: the rectangle at 1e15 had an area of 1.4e14 and
// the parcel was 2.8e-4 m² off, its Reock score changing with the ring's direction.
TEST(CompactnessAccuracy, FarFromTheOrigin) {
  const Values parcel_x = {512345.671, 512398.214, 512421.905, 512377.338, 512331.027};
  const Values parcel_y = {5412345.892, 5412339.117, 5412381.456, 5412402.773, 5412376.504};
  const std::vector<Named> parcel = {{"area", 3698.7705680158687},         {"perimeter", 238.07419739745328},
                                     {"polsby_popper", 0.82005427962969509}, {"schwartzberg", 1.1042787126705921},
                                     {"convex_hull_ratio", 1.0},             {"reock", 0.56854177505708156}};
  struct Row {
    const char* source;
    Values x, y;
    std::vector<Named> want;
  };
  const Row rows[] = {
      {"Fraction: a 4 x 3 rectangle at 1e15",
       {1e15, 1e15 + 4, 1e15 + 4, 1e15},
       {1e15, 1e15, 1e15 + 3, 1e15 + 3},
       {{"area", 12.0},
        {"perimeter", 14.0},
        {"polsby_popper", 0.76936962945056161},
        {"schwartzberg", 1.1400725277734798},
        {"convex_hull_ratio", 1.0},
        {"reock", 0.61115498147287809}}},
      {"Fraction and mpmath: a parcel in UTM metres", parcel_x, parcel_y, parcel},
      {"the same parcel clockwise",
       {parcel_x[4], parcel_x[3], parcel_x[2], parcel_x[1], parcel_x[0]},
       {parcel_y[4], parcel_y[3], parcel_y[2], parcel_y[1], parcel_y[0]},
       parcel},
      {"the same parcel from its third vertex",
       {parcel_x[2], parcel_x[3], parcel_x[4], parcel_x[0], parcel_x[1]},
       {parcel_y[2], parcel_y[3], parcel_y[4], parcel_y[0], parcel_y[1]},
       parcel},
      {"Fraction and mpmath: the concave example moved to (1e6, 2e6)",
       {1e6, 1e6 + 10, 1e6 + 10, 1e6 + 5, 1e6},
       {2e6, 2e6, 2e6 + 10, 2e6 + 2, 2e6 + 10},
       {{"area", 60.0},
        {"perimeter", 48.867962264113208},
        {"polsby_popper", 0.315727677346397},
        {"schwartzberg", 1.7796871825963276},
        {"convex_hull_ratio", 0.6},
        {"reock", 0.38197186342054881}}},
  };
  for (const Row& row : rows)
    expect_values(run("orv_polygon_compactness", {{"x", vec(row.x)}, {"y", vec(row.y)}}), k_compactness, row.want,
                  row.source);
}

// Before, the squares of the lengths and the area of a polygon of size 1e±150 left the double range or sank
// into the subnormals: its scores were off by 1e-5 or the check of the two runs failed.
TEST(CompactnessAccuracy, PolygonsFarFromUnitSize) {
  const Values x = {0, 4, 5, 0.5};
  const Values y = {0, 0, 3, 3.25};
  // Fraction and mpmath on the quadrilateral itself; its scores are ratios of like powers of its size.
  const std::vector<Named> scores = {{"polsby_popper", 0.7512566682241332}, {"schwartzberg", 1.1537343687145976},
                                     {"convex_hull_ratio", 1.0},            {"reock", 0.5008699679656706}};
  for (const double scale : {1e-160, 1e150, 1e-200}) {
    const ProcedureResult r = run("orv_polygon_compactness", {{"x", vec(shifted(x, 0, scale))},
                                                              {"y", vec(shifted(y, 0, scale))}});
    expect_values(r, k_compactness, scores, "scale " + std::to_string(scale));
    EXPECT_TRUE(near_rel(out(r, "perimeter"), 14.957453363989842 * scale, k_rel)) << scale;
  }
}

// Before, the spread of a square at ±1e308 overflowed, nothing was scaled, and the crossing test's products
// overflowed: it was refused as "not simple". Its area and perimeter cannot be represented.
TEST(CompactnessAccuracy, ASquareAtTheEdgeOfTheRangeIsPastRangeNotCrossed) {
  const ProcedureResult r = run("orv_polygon_compactness", {{"x", vec({-1e308, 1e308, 1e308, -1e308})},
                                                            {"y", vec({-1e308, -1e308, 1e308, 1e308})}});
  EXPECT_EQ(output_names(r), "past range area perimeter");
}

// --- Kappa ---

// Before, 1 − pe was formed from a pe that had rounded: [[1e15, 1], [1, 1]] gave 0.4857.
TEST(KappaAccuracy, OneHugeClass) {
  struct Row {
    const char* source;
    Rows m;
    double overall, kappa;
    Values producers, users;
  };
  const Row rows[] = {
      {"Fraction", {{1e15, 1}, {1, 1}}, 0.999999999999998, 0.499999999999999, {0.999999999999999, 0.5},
       {0.999999999999999, 0.5}},
      {"Fraction: perfect agreement at 1e300", {{1e300, 0}, {0, 1}}, 1.0, 1.0, {1.0, 1.0}, {1.0, 1.0}},
      {"Fraction", {{1e16, 3, 2}, {5, 7, 0}, {1, 0, 4}}, 0.9999999999999989, 0.66666666666666624,
       {0.9999999999999994, 0.7, 0.66666666666666667}, {0.9999999999999995, 0.58333333333333333, 0.8}},
      {"Fraction: agreement near chance", {{1e20, 1e20 - 1048576}, {1e20 + 1048576, 1e20}}, 0.5,
       2.74877906944e-29, {0.49999999999999738, 0.50000000000000262}, {0.50000000000000262, 0.49999999999999738}},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = run("orv_classification_accuracy", {{"matrix", Coerced::matrix(row.m)}});
    ASSERT_EQ(output_names(r), "overall kappa producers users") << row.source;
    EXPECT_TRUE(near_rel(out(r, "overall"), row.overall, k_rel)) << row.source;
    EXPECT_TRUE(near_rel(out(r, "kappa"), row.kappa, k_rel)) << row.source;
    expect_list(list_out(r, "producers"), row.producers, k_rel, row.source);
    expect_list(list_out(r, "users"), row.users, k_rel, row.source);
  }
}


// --- Spatial autocorrelation ---

Rows path_weights(std::size_t n) {
  Rows W(n, Values(n, 0.0));
  for (std::size_t i = 0; i + 1 < n; ++i) W[i][i + 1] = W[i + 1][i] = 1.0;
  return W;
}

const Values k_parts = {0.1, 0.7, 0.3, 0.9, 0.2, 0.5};
const Values k_plain = {3.5, 1.25, 2, 4, 8, 6};

// A global statistic's inputs and the outputs it must give.
struct GlobalRow {
  const char* source;
  const char* key;
  Values y;
  const char* transform;
  const char* names;
  std::vector<Named> want;
};
constexpr const char* moran = "I EI VI_norm z_norm p_norm VI_rand z_rand p_rand";
constexpr const char* geary = "C VC_norm z_norm VC_rand z_rand";

// Before, the deviations came from a rounded mean (1e8 plus tenths lost a digit in seven), the spread was
// an absolute test that values at 1e-300 failed ("the values must not all be equal"), and values at
// 1e300 overflowed in their fourth powers.
TEST(SpatialAutocorrelationAccuracy, GlobalStatisticsAtHardPlaces) {
  const GlobalRow rows[] = {
      {"Fraction: 1e8 plus tenths", "orv_morans_i", shifted(k_parts, 1e8), "row", moran,
       {{"I", -0.7736842087513852}, {"VI_norm", 0.14095238095238094}, {"z_norm", -1.528046911732199},
        {"VI_rand", 0.16914866057103625}, {"z_rand", -1.3948856745140215}}},
      {"Fraction: values at 1e-300", "orv_morans_i", shifted(k_plain, 0, 1e-300), "none", moran,
       {{"I", 0.5657142857142857}, {"VI_norm", 0.128}, {"z_norm", 2.140236492749799},
        {"VI_rand", 0.13889445897740785}, {"z_rand", 2.054585834242989}}},
      {"Fraction: values at 1e300", "orv_morans_i", shifted(k_plain, 0, 1e300), "row", moran,
       {{"I", 0.6142857142857143}, {"VI_norm", 0.14095238095238094}, {"z_norm", 2.1689053873211206},
        {"VI_rand", 0.15365177509767283}, {"z_rand", 2.077342109438436}}},
      {"Fraction: 1e12 plus tenths", "orv_gearys_c", shifted(k_parts, 1e12), "none", geary,
       {{"C", 1.5367579728720375}, {"VC_norm", 0.11428571428571428}, {"z_norm", 1.5877514958628964},
        {"VC_rand", 0.12148153881345906}, {"z_rand", 1.540009364848311}}},
      {"Fraction: values at 1e300", "orv_gearys_c", shifted(k_plain, 0, 1e300), "row", geary,
       {{"C", 0.4486863711001642}, {"VC_norm", 0.1111111111111111}, {"z_norm", -1.6539408866995076},
        {"VC_rand", 0.11767846919452152}, {"z_rand", -1.6071270969139282}}},
  };
  for (const GlobalRow& row : rows)
    expect_values(run(row.key, {{"y", vec(row.y)},
                                {"W", Coerced::matrix(path_weights(6))},
                                {"transform", text(row.transform)}}),
                  row.names, row.want, row.source);

  const ProcedureResult bivariate =
      run("orv_bivariate_morans_i", {{"x", vec(shifted({1.5, 2.25, 4, 3.5, 5, 6.75}, 5e14))},
                                     {"y", vec(shifted(k_parts, 1e8))},
                                     {"W", Coerced::matrix(path_weights(6))}});
  expect_values(bivariate, "I_xy", {{"I_xy", -0.17119464242324217}}, "Fraction and mpmath: 5e14 and 1e8 plus parts");
}

// Before, local G took s² as mean square less squared mean, which cancels for nearly equal values, and
// Gi's sum of the others as the total less y_i, which loses them when y_i dominates (a division by zero
// at 1e20); z took G − E[G], two nearly equal numbers.
TEST(SpatialAutocorrelationAccuracy, LocalStatisticsAtHardPlaces) {
  struct Row {
    const char* source;
    Values y;
    const char* statistic;  // nullptr: the local Moran
    Values first, second;   // Gs and Zs, or Is
  };
  const Row rows[] = {
      {"Fraction: local Moran, 1e8 plus tenths", shifted(k_parts, 1e8), nullptr,
       {-0.9210526374953825, -0.657894742001787, -0.5526315858957399, -0.94736841410426, -0.6578947223949962,
        -0.13157894186476052},
       {}},
      {"Fraction: local Moran, values at 1e-300", shifted(k_plain, 0, 1e-300), nullptr,
       {0.2832512315270936, 0.6231527093596059, 0.5024630541871922, -0.017241379310344834, 0.5344827586206897,
        1.145320197044335},
       {}},
      {"Fraction and mpmath: Gi*, 1e8 plus tenths", shifted(k_parts, 1e8), "gi_star",
       {0.33333333316666663, 0.4999999995833333, 0.5000000009166666, 0.5000000000833333, 0.5000000004166667,
        0.333333333},
       {-0.2809757515544227, -0.6622661909980397, 1.4569855886163756, 0.13245324609443593, 0.6622661909980397,
        -0.5619514751964134}},
      {"Fraction and mpmath: Gi, one value dominates", {1e10, 1, 2, 3, 4, 5}, "gi",
       {0.06666666666666667, 0.9999999988, 3.9999999948e-10, 5.9999999928e-10, 7.9999999912e-10, 3.999999996e-10},
       {-1.4142135623730951, 1.2247448710854028, -0.8164965814380364, -0.816496580927726, -0.8164965804174157,
        -0.499999999625}},
      {"Fraction and mpmath: Gi, one value dominates by 1e20", {1e20, 1.5, 2.25, 3, 4, 5}, "gi",
       {0.09523809523809523, 1.0, 4.5e-20, 6.25e-20, 8e-20, 4e-20},
       {-1.3296078906418776, 1.224744871391589, -0.816496580927726, -0.816496580927726, -0.816496580927726, -0.5}},
      {"Fraction and mpmath: Gi, values at 1e300", shifted(k_plain, 0, 1e300), "gi",
       {0.058823529411764705, 0.23404255319148934, 0.23076923076923078, 0.4819277108433735, 0.5970149253731344,
        0.4266666666666667},
       {-1.2, -1.5250206796612613, -1.370636294929641, 0.5512627698566933, 1.6277699581010674, 1.8122060890226888}},
  };
  for (const Row& row : rows) {
    if (!row.statistic) {
      const ProcedureResult r = run("orv_local_morans_i", {{"y", vec(row.y)}, {"W", Coerced::matrix(path_weights(6))}});
      ASSERT_EQ(output_names(r), "Is quadrant") << row.source;
      expect_list(list_out(r, "Is"), row.first, k_rel, row.source);
      continue;
    }
    const ProcedureResult r = run("orv_local_getis_ord_gi", {{"y", vec(row.y)},
                                                             {"W", Coerced::matrix(path_weights(6))},
                                                             {"statistic", text(row.statistic)}});
    ASSERT_EQ(output_names(r), "Gs Zs") << row.source;
    expect_list(list_out(r, "Gs"), row.first, k_rel, row.source);
    expect_list(list_out(r, "Zs"), row.second, k_rel, row.source);
  }
}

// --- Weighted mean centre ---

// Before, w·x and w·d² left the double range (answers of null) or sank into the subnormals, though every
// answer is in range.
TEST(WeightedMeanCentreAccuracy, ExtremeWeightsAndCoordinates) {
  const Values utm_x = {512345.0, 512355.0, 512365.0};
  const Values utm_y = {5412345.0, 5412345.0, 5412355.0};
  struct Row {
    const char* source;
    Values x, y, w;
    double wmean_x, wmean_y, distance;
  };
  const Row rows[] = {
      {"Fraction: weights of 1e300 at UTM coordinates", utm_x, utm_y, {1e300, 5e299, 5e299}, 512352.5, 5412347.5,
       9.354143466934854},
      {"Fraction: subnormal weights", utm_x, utm_y, {1e-320, 5e-321, 5e-321}, 512352.5, 5412347.5, 9.354143466934854},
      {"Fraction: three points at 1e308", {1e308, 1e308, 1e308}, {0, 1, 2}, {1, 1, 1}, 1e308, 1.0, 0.816496580927726},
      {"Fraction and mpmath: subnormal coordinates", {3e-310, 1e-310, 2e-310}, {0, 0, 4e-310}, {2, 1, 1}, 2.25e-310,
       1e-310, 1.92028643696716e-310},
  };
  for (const Row& row : rows)
    expect_values(run("orv_weighted_mean_center", {{"x", vec(row.x)}, {"y", vec(row.y)}, {"w", vec(row.w)}}),
                  "wmean_x wmean_y weighted_std_distance",
                  {{"wmean_x", row.wmean_x}, {"wmean_y", row.wmean_y}, {"weighted_std_distance", row.distance}},
                  row.source);
}

// --- Straight-line fits ---

// Before, the squares of the deviations underflowed (distances at 1e-300 "must not all be equal") or
// overflowed (at 1e300, an internal error); the fit is a line through any such points.
TEST(LineFitAccuracy, DensityGradientAtExtremeScales) {
  const Values r = {1, 2, 4, 6, 8, 10};
  const Values D = {9000, 7600, 5300, 3900, 2800, 2000};
  struct Row {
    const char* source;
    Values r, D;
    double D0, b, r_squared, half_distance;
  };
  const Row rows[] = {
      {"mpmath: the least-squares line of ln D at 50 digits, distances at 1e-300", shifted(r, 0, 1e-300), D,
       10546.365060557484, 1.6638273364895708e+299, 0.9996240122993619, 4.165980239406231e-300},
      {"mpmath: distances at 1e300", shifted(r, 0, 1e300), D, 10546.365060557484, 1.6638273364895707e-301,
       0.9996240122993619, 4.165980239406231e+300},
      {"mpmath: distances at 1e-300, densities at 1e300", shifted(r, 0, 1e-300), shifted(D, 0, 1e300),
       1.0546365060557485e+304, 1.6638273364895708e+299, 0.9996240122993619, 4.1659802394062303e-300},
  };
  for (const Row& row : rows)
    expect_values(run("orv_density_gradient", {{"r", vec(row.r)}, {"D", vec(row.D)}}), "D0 b r_squared half_distance",
                  {{"D0", row.D0}, {"b", row.b}, {"r_squared", row.r_squared}, {"half_distance", row.half_distance}},
                  row.source);
}

// --- Standard deviational ellipse ---

// Before, the minor variance was tr/2 − disc, which cancels for a thin ellipse (a road of points: the minor
// axis 6.4e-7 relative off at UTM coordinates), and the squares of the deviations left the double range at
// 1e±300 (refused as collinear, or an internal error).
TEST(EllipseAccuracy, ThinAndExtremeEllipses) {
  const Values quad_x = {0, 4, 4, 0.5, 1.25};
  const Values quad_y = {0, 0, 3, 3, 1.5};
  struct Row {
    const char* source;
    Values x, y;
    double sx, sy, orientation;
  };
  const Row rows[] = {
      {"Fraction and mpmath: along x, 1e-5 across", {0, 1, 2, 3, 4.5}, {0, 1e-5, -1e-5, 2e-5, 0.5e-5},
       2.851899951498157, 1.764866595058189e-05, 89.99990607249259},
      {"Fraction and mpmath: a road at UTM coordinates",
       {512345.0, 512355.25, 512365.5, 512380.0},
       {5412345.0, 5412355.2501, 5412365.4998, 5412380.0002},
       36.593692250712905, 0.00019965831448105138, 44.9999023908249},
      {"Fraction and mpmath: at 1e-300", shifted(quad_x, 0, 1e-300), shifted(quad_y, 0, 1e-300),
       3.1512339551515405e-300, 2.4364710600716453e-300, 82.74991661672371},
      {"Fraction and mpmath: at 1e300", shifted(quad_x, 0, 1e300), shifted(quad_y, 0, 1e300),
       3.1512339551515404e+300, 2.436471060071645e+300, 82.74991661672372},
  };
  for (const Row& row : rows)
    expect_values(run("orv_standard_deviational_ellipse", {{"x", vec(row.x)}, {"y", vec(row.y)}}),
                  "sx sy orientation", {{"sx", row.sx}, {"sy", row.sy}, {"orientation", row.orientation}},
                  row.source);
}

// --- Inverse distance weighting ---

// Before, d^-p overflowed for distances of 1e-160 (an internal error) and sank into the subnormals for
// distances of 1e160, where the estimate came out as 1.65833 and not 1.65898.
TEST(IdwAccuracy, DistancesFarFromOne) {
  for (const double scale : {1e-160, 1e160, 1e300, 1e-300}) {
    const ProcedureResult r = run("orv_idw_interpolation", {{"x", vec(shifted({0, 10, 0, 10}, 0, scale))},
                                                           {"y", vec(shifted({0, 0, 10, 10}, 0, scale))},
                                                           {"z", vec({1, 2, 3, 4})},
                                                           {"px", num(2 * scale)},
                                                           {"py", num(3 * scale)},
                                                           {"power", num(2)}});
    // mpmath at 50 digits on the exact doubles: the same estimate at every scale.
    expect_values(r, "estimate", {{"estimate", 1.6589799401713976}}, "mpmath, scale " + std::to_string(scale));
  }
}

// --- Ordinary kriging ---

// Kriging at (4, 6) from the values 1 to 4 at the corners of a square of side 10.
ProcedureResult krige_corners(const char* model, double nugget, double sill, double range) {
  return run("orv_ordinary_kriging", {{"x", vec({0, 10, 0, 10})},
                                      {"y", vec({0, 0, 10, 10})},
                                      {"z", vec({1, 2, 3, 4})},
                                      {"px", num(4)},
                                      {"py", num(6)},
                                      {"model", text(model)},
                                      {"nugget", num(nugget)},
                                      {"sill", num(sill)},
                                      {"range", num(range)}});
}

// Before, semivariances far from 1 sat beside the system's ones and the pivots looked singular: a sill of
// 2e12 (values in the millions) was refused, as were 2e-15 and 2e300.
TEST(KrigingAccuracy, SillsFarFromOne) {
  struct Row {
    const char* source;
    const char* model;
    double nugget, sill;
    double estimate, variance;
  };
  // mpmath at 50 digits: the kriging system of the four corners solved by LU; the variance scales with
  // the sill, the estimate not at all.
  const Row rows[] = {
      {"mpmath: spherical, sill 2e12", "spherical", 0, 2e12, 2.6048, 0.8771147626288978e12},
      {"mpmath: spherical, sill 2e-15", "spherical", 0, 2e-15, 2.6048, 0.8771147626288978e-15},
      {"mpmath: exponential with a nugget, sill 2e300", "exponential", 0.5e300, 2e300, 2.5609809574756164,
       1.6588113386249503e300},
      {"mpmath: exponential with a nugget, sill 2e-300", "exponential", 0.5e-300, 2e-300, 2.5609809574756164,
       1.6588113386249503e-300},
  };
  for (const Row& row : rows)
    expect_values(krige_corners(row.model, row.nugget, row.sill, 20),
                  "estimate variance", {{"estimate", row.estimate}, {"variance", row.variance}}, row.source);
}

// --- Hard numbers: spatial statistics ---

// A binary weights matrix of the path 0 - 1 - ... - n-1 with every weight times `weight`.
Rows scaled_path_weights(std::size_t n, double weight) {
  Rows W = path_weights(n);
  for (Values& row : W)
    for (double& w : row) w *= weight;
  return W;
}

// Before, weights of 1e308 overflowed the row sums and S0, and weights of 1e-320 left S0² at zero: both
// were refused as past range, though every statistic is a ratio of like powers of the weights. The
// references are those of unit weights (Fraction and mpmath at 50 digits, as above).
TEST(HardNumbersStatistics, WeightsFarFromOne) {
  const GlobalRow rows[] = {
      {"Fraction: Moran, row-standardised", "orv_morans_i", k_plain, "row", moran,
       {{"I", 0.6142857142857143}, {"VI_norm", 0.14095238095238094}, {"z_norm", 2.1689053873211206},
        {"VI_rand", 0.15365177509767283}, {"z_rand", 2.077342109438436}}},
      {"Fraction: Moran, weights as given", "orv_morans_i", k_plain, "none", moran,
       {{"I", 0.5657142857142857}, {"VI_norm", 0.128}, {"z_norm", 2.140236492749799},
        {"VI_rand", 0.13889445897740785}, {"z_rand", 2.054585834242989}}},
      {"Fraction: Geary, row-standardised", "orv_gearys_c", k_plain, "row", geary,
       {{"C", 0.4486863711001642}, {"VC_norm", 0.1111111111111111}, {"z_norm", -1.6539408866995076},
        {"VC_rand", 0.11767846919452152}, {"z_rand", -1.6071270969139282}}},
      {"Fraction and mpmath: Geary, weights as given", "orv_gearys_c", k_plain, "none", geary,
       {{"C", 0.4669950738916256}, {"VC_norm", 0.11428571428571428}, {"z_norm", -1.5766498338211292},
        {"VC_rand", 0.11752811279089519}, {"z_rand", -1.5547491984940227}}},
  };
  for (const double weight : {1e308, 1e-320})
    for (const GlobalRow& row : rows)
      expect_values(run(row.key, {{"y", vec(row.y)},
                                  {"W", Coerced::matrix(scaled_path_weights(6, weight))},
                                  {"transform", text(row.transform)}}),
                    row.names, row.want, std::string(row.source) + ", weights " + std::to_string(weight));

  // Fraction: the neighbours' mean of k_plain.
  const ProcedureResult lag = run("orv_spatial_lag", {{"y", vec(k_plain)},
                                                      {"W", Coerced::matrix(scaled_path_weights(6, 1e308))},
                                                      {"transform", text("row")}});
  ASSERT_EQ(output_names(lag), "lag");
  expect_list(list_out(lag, "lag"), {1.25, 2.75, 2.625, 5, 5, 8}, k_rel, "Fraction: lag under weights of 1e308");
  const ProcedureResult local = run("orv_local_morans_i", {{"y", vec(shifted(k_plain, 0, 1e-300))},
                                                           {"W", Coerced::matrix(scaled_path_weights(6, 1e308))}});
  ASSERT_EQ(output_names(local), "Is quadrant");
  expect_list(list_out(local, "Is"),
              {0.2832512315270936, 0.6231527093596059, 0.5024630541871922, -0.017241379310344834, 0.5344827586206897,
               1.145320197044335},
              k_rel, "Fraction: local Moran under weights of 1e308");
}

// Before, Gi with the values other than y_i all equal was refused because "a location whose
// neighbourhood covers every observation has no variance", though no neighbourhood did.
TEST(HardNumbersStatistics, GiWithTheOtherValuesEqualNamesTheirSpread) {
  for (const Values& y : {Values{1, 1, 1, 1, 1, 1 + 0x1p-52}, Values{1e308, 1e308, 1e308, 1e308, 1e308, 5e-324}}) {
    const ProcedureResult r =
        run("orv_local_getis_ord_gi", {{"y", vec(y)}, {"W", Coerced::matrix(path_weights(6))}, {"statistic", text("gi")}});
    EXPECT_EQ(error_of(r), "without location 6 the other values are all equal (variance zero, z undefined)");
  }
}

// The rows of a weights matrix output.
Rows matrix_out(const ProcedureResult& r, std::string_view name) {
  Rows rows;
  if (!r.is_outputs()) return rows;
  for (const auto& [n, value] : r.as_outputs().outputs)
    if (n == name)
      for (const Json& row : value.items()) {
        rows.emplace_back();
        for (const Json& w : row.items()) rows.back().push_back(w.as_double());
      }
  return rows;
}

// Before, the distances came from rounded differences: 1e16 − 0.5 and 1e16 + 0.5 both rounded to 1e16
// and points past ±1e308 all measured inf, each refused as a tie. Fraction: the exact squared distances.
TEST(HardNumbersStatistics, NearestNeighboursOnExactDistances) {
  struct Row {
    const char* source;
    Values x;
    std::int64_t k;
    Rows W;  // empty: refused as a true tie
  };
  const Row rows[] = {
      {"Fraction: 1e16 - 0.5 is nearer than 1e16 + 0.5", {0.5, 1e16, -1e16}, 1, {{0, 1, 0}, {1, 0, 0}, {1, 0, 0}}},
      {"Fraction: 0 is 1e16 from both", {0, 1e16, -1e16}, 1, {}},
      {"Fraction: distances past the range of doubles",
       {-1e308, 1e308, 1.5e308, 0},
       2,
       {{0, 1, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 0, 0}}},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = run("orv_knn_weights", {{"x", vec(row.x)},
                                                      {"y", vec(Values(row.x.size(), 0.0))},
                                                      {"k", Coerced::integer(row.k)}});
    if (row.W.empty()) {
      EXPECT_EQ(error_of(r), "the k-th nearest neighbour is tied: the weights are not unique") << row.source;
      continue;
    }
    EXPECT_EQ(matrix_out(r, "W"), row.W) << row.source;
  }
}

// --- Hard numbers: point patterns ---

// Before, a window with sides of 1e-200 was refused as not spanning a rectangle (its area underflows, L
// does not), and one of area 1.68e308 passed the range in 2A though K < A.
TEST(HardNumbersStatistics, RipleyWindowsFarFromUnitSize) {
  const Values x = {0, 1, 2, 8, 9, 10};
  const Values y = {0, 1, 0, 9, 10, 9};
  struct Row {
    const char* source;
    Values x, y, d;
    Values K, L;
    double area;
  };
  const Row rows[] = {
      {"Fraction and mpmath: sides of 1e-199; K and the area below the doubles", shifted(x, 0, 1e-200),
       shifted(y, 0, 1e-200), {1.5e-200, 3e-200, 12e-200}, {0, 0, 0},
       {2.659615202676218e-200, 3.2573500793527993e-200, 3.761263890318375e-200}, 0},
      {"Fraction and mpmath: a window of 1.68e308", {0, 1.4e154, 0.5e154}, {0, 1.2e154, 0.3e154}, {1e154, 2e154},
       {3.7333333333333336e+307, 1.12e+308}, {3.447255297217607e+153, 5.970821321441846e+153}, 1.68e+308},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = run("orv_ripley_k", {{"x", vec(row.x)}, {"y", vec(row.y)}, {"d", vec(row.d)}});
    ASSERT_EQ(output_names(r), "K L area") << row.source;
    expect_list(list_out(r, "K"), row.K, k_rel, row.source);
    expect_list(list_out(r, "L"), row.L, k_rel, row.source);
    EXPECT_TRUE(near_rel(out(r, "area"), row.area, k_rel)) << row.source;
  }
}

// Before, n / A and n² / A overflowed for a study area of 1e-310 (refused as past range), and the sum of
// the nearest distances of points near ±1e308 overflowed though their mean does not.
TEST(HardNumbersStatistics, NearestNeighbourIndexAtTheEdgesOfTheRange) {
  struct Row {
    const char* source;
    Values x, y;
    double area;
    double d_obs, d_exp, R, z;
  };
  const Row rows[] = {
      {"mpmath at 50 digits: a study area of 1e-310", {0, 1, 3, 7}, {0, 2, 1, 5}, 1e-310, 3.0912645454979373,
       2.4999999999999964e-156, 1.2365058181991767e+156, 4.731044605904411e+156},
      {"mpmath at 50 digits: points near ±1e308", {0, 1e308, 5e307, -1e308}, {0, 0, 5e307, 2e307}, 1e308,
       7.852810615695499e+307, 2.5e+153, 3.1411242462781995e+154, 1.2018381719766605e+155},
  };
  for (const Row& row : rows)
    expect_values(
        run("orv_nearest_neighbour_index", {{"x", vec(row.x)}, {"y", vec(row.y)}, {"area", num(row.area)}}),
        "d_obs d_exp R z p_value", {{"d_obs", row.d_obs}, {"d_exp", row.d_exp}, {"R", row.R}, {"z", row.z}},
        row.source);
}

// Before, the width of points at ±1e308 overflowed and the cell index came from inf / inf: "cannot
// convert float NaN to integer".
TEST(HardNumbersStatistics, QuadratsAcrossTheWholeRange) {
  const ProcedureResult r = run("orv_quadrat_test", {{"x", vec({-1e308, 1e308, 0, 5e307})},
                                                     {"y", vec({0, 1, 2, 3})},
                                                     {"nx", Coerced::integer(2)},
                                                     {"ny", Coerced::integer(2)}});
  ASSERT_EQ(output_names(r), "chi2 df p_value vmr counts");
  // Fraction: each cell by the floor of the exact offset over the exact width; mpmath: Q(3/2, 1).
  expect_list(list_out(r, "counts"), {1, 1, 0, 2}, 0, "Fraction: the counts");
  EXPECT_TRUE(near_rel(out(r, "chi2"), 2.0, k_rel));
  EXPECT_TRUE(near_rel(out(r, "p_value"), 0.5724067044708798, k_rel));
}

// Before, the square of the offset of an event 1e200 away overflowed and the density was refused as past
// range, though that event adds nothing to it.
TEST(HardNumbersStatistics, KernelDensityWithAFarEvent) {
  struct Row {
    const char* kernel;
    double density, intensity;
  };
  // mpmath at 50 digits on the exact doubles.
  const Row rows[] = {{"gaussian", 0.07800536956028778, 0.23401610868086337},
                      {"epanechnikov", 0.15915494309189535, 0.477464829275686},
                      {"uniform", 0.1061032953945969, 0.3183098861837907}};
  for (const Row& row : rows)
    expect_values(run("orv_kernel_density", {{"x", vec({0, 1e200, 0.25})},
                                             {"y", vec({0, 0, 1})},
                                             {"px", num(0.5)},
                                             {"py", num(0)},
                                             {"bandwidth", num(1)},
                                             {"kernel", text(row.kernel)}}),
                  "density intensity", {{"density", row.density}, {"intensity", row.intensity}},
                  std::string("mpmath: ") + row.kernel);
}

// Before, the deviation of a point at −1e308 or −1.5e308 from a mean near the other end overflowed and
// the standard distance was refused as past range, though it is 1.4e158 or 1.4e308.
TEST(HardNumbersStatistics, CentresOfPointsAcrossTheWholeRange) {
  // mpmath at 50 digits on the exact doubles.
  expect_values(run("orv_weighted_mean_center",
                    {{"x", vec({1e308, -1e308, 1e308})}, {"y", vec({0, 0, 0})}, {"w", vec({1, 1e-300, 1})}}),
                "wmean_x wmean_y weighted_std_distance",
                {{"wmean_x", 1e308}, {"wmean_y", 0}, {"weighted_std_distance", 1.4142135623730952e+158}},
                "mpmath: a light point at the far end");
  expect_values(run("orv_mean_center_standard_distance", {{"x", vec({1.5e308, -1.5e308, 1.5e308})}, {"y", vec({0, 0, 0})}}),
                "mean_x mean_y std_distance",
                {{"mean_x", 5e307}, {"mean_y", 0}, {"std_distance", 1.4142135623730951e+308}},
                "mpmath: points at ±1.5e308");
}

// --- Hard numbers: geostatistics ---

// Before, the squares of value differences of 1.3e154 overflowed (refused as past range), though γ is
// half their mean.
TEST(HardNumbersStatistics, SemivarianceOfHugeValues) {
  const ProcedureResult r = run("orv_empirical_semivariogram", {{"x", vec({0, 10, 0, 10, 5})},
                                                                {"y", vec({0, 0, 10, 10, 3})},
                                                                {"z", vec({0, 1.3e154, 0, 1.3e154, 0})},
                                                                {"bin_edges", vec({0, 11, 20})}});
  ASSERT_EQ(output_names(r), "gamma counts");
  expect_list(list_out(r, "gamma"), {4.2249999999999995e+307, 8.449999999999999e+307}, k_rel,
              "Fraction: the squares of the exact differences");
  expect_list(list_out(r, "counts"), {8, 2}, 0, "mpmath: the pair distances");
}

// Before, the fit's search and tests were tuned to lags and semivariances of ordinary size: at 1e±300 it
// found no minimum ("the fit does not determine the range") or passed the range of numbers.
TEST(HardNumbersStatistics, VariogramFitAtExtremeScales) {
  const Values h = {1, 2, 3, 4, 5, 6};
  const Values g = {0.3, 0.55, 0.7, 0.8, 0.85, 0.88};
  struct Row {
    const char* source;
    const char* model;
    Values h, gamma;
    double nugget, psill, range, sill;
  };
  // mpmath at 50 digits: the nugget and partial sill by least squares at each range, the range where the
  // derivative of the squared error is zero, on the exact doubles.
  const Row rows[] = {
      {"mpmath: exponential, lags at 1e300", "exponential", shifted(h, 0, 1e300), g, -0.11894956216995782,
       1.0518744762730652, 5.919178342510871e+300, 0.9329249141031073},
      {"mpmath: exponential, semivariances at 1e-300", "exponential", h, shifted(g, 0, 1e-300),
       -1.1894956216995788e-301, 1.0518744762730653e-300, 5.91917834251087, 9.329249141031073e-301},
      {"mpmath: exponential, lags at 1e-300 and semivariances at 1e300", "exponential", shifted(h, 0, 1e-300),
       shifted(g, 0, 1e300), -1.189495621699578e+299, 1.0518744762730652e+300, 5.9191783425108714e-300,
       9.329249141031074e+299},
      {"mpmath: Gaussian, lags at 1e300", "gaussian", shifted(h, 0, 1e300), g, 0.21435482209966544,
       0.6506592299838136, 4.357086780572907e+300, 0.865014052083479},
      {"mpmath: Gaussian, lags at 1e-300 and semivariances at 1e300", "gaussian", shifted(h, 0, 1e-300),
       shifted(g, 0, 1e300), 2.1435482209966547e+299, 6.5065922998381365e+299, 4.357086780572908e-300,
       8.65014052083479e+299},
  };
  for (const Row& row : rows)
    expect_values(run("orv_variogram_model_fit", {{"h", vec(row.h)}, {"gamma", vec(row.gamma)}, {"model", text(row.model)}}),
                  "nugget psill range sill",
                  {{"nugget", row.nugget}, {"psill", row.psill}, {"range", row.range}, {"sill", row.sill}}, row.source);
}

// Before, 1 − e^−x lost the digits of small x: at a range of 1e9 the variance was 4e-9 relative off (the
// estimate 2.59999999948), and at 1e300 every semivariance rounded to zero, refused as singular.
TEST(HardNumbersStatistics, KrigingWithARangeFarBeyondTheSamples) {
  struct Row {
    const char* source;
    const char* model;
    double range;
    double estimate, variance;
  };
  // mpmath at 50 digits: the kriging system of the four corners with −expm1, solved by LU.
  const Row rows[] = {
      {"mpmath: exponential, range 1e300", "exponential", 1e300, 2.6, 3.2762676926381164e-299},
      {"mpmath: spherical, range 1e300", "spherical", 1e300, 2.6, 1.6381338463190582e-299},
      {"mpmath: exponential, range 1e9", "exponential", 1e9, 2.6, 3.276267692638116e-08},
  };
  for (const Row& row : rows)
    expect_values(krige_corners(row.model, 0, 2, row.range),
                  "estimate variance", {{"estimate", row.estimate}, {"variance", row.variance}}, row.source);
}

// --- Hard numbers: vector ---

// Before, the squared length of a chord of 1e170 overflowed (of 1e-169, vanished) and every vertex was
// measured from the chord's start: a vertex 1e168 off a chord was kept at a tolerance of 5e168.
TEST(HardNumbersVector, SimplifyingLinesFarFromUnitSize) {
  struct Row {
    const char* source;
    Values x, y;
    double tolerance;
    Values kept;
  };
  // Fraction: the exact distance of the middle vertex from the chord along the x axis is its y.
  const Row rows[] = {
      {"Fraction: 1e168 off a chord of 1e170, tolerance 5e168", {0, 5e169, 1e170}, {0, 1e168, 0}, 5e168, {0, 2}},
      {"Fraction: 1e168 off a chord of 1e170, tolerance 5e167", {0, 5e169, 1e170}, {0, 1e168, 0}, 5e167, {0, 1, 2}},
      {"Fraction: 1e-171 off a chord of 1e-169, tolerance 5e-171", {0, 5e-170, 1e-169}, {0, 1e-171, 0}, 5e-171, {0, 2}},
      {"Fraction: 1e-171 off a chord of 1e-169, tolerance 5e-172", {0, 5e-170, 1e-169}, {0, 1e-171, 0}, 5e-172,
       {0, 1, 2}},
  };
  for (const Row& row : rows) {
    const ProcedureResult r = run("orv_douglas_peucker_simplification",
                                  {{"x", vec(row.x)}, {"y", vec(row.y)}, {"tolerance", num(row.tolerance)}});
    ASSERT_EQ(output_names(r), "kept n_kept") << row.source;
    expect_list(list_out(r, "kept"), row.kept, 0, row.source);
  }
}

}  // namespace
}  // namespace telvar::model
