// Answers at the edges of their inputs: surfaces fitted in projected coordinates, polygons far from the
// origin, and error matrices with one huge class. Each row names the tool that computed its reference,
// run once:
// - exact rationals: python3's fractions.Fraction on the exact binary values of the inputs (the doubles
//   the engine receives), with square roots and π by python3-mpmath at 40 to 50 digits;
// - trend surfaces: the normal equations of the raw coordinates solved exactly in Fraction;
// - polygons: the shoelace in Fraction, the smallest enclosing circle as the least of every circle on
//   two or three vertices that holds them all (Fraction), perimeters by mpmath.
// Outputs carry 12 significant digits, so every row holds within 1e-11 relative.
//
// --- Trend surface ---
// --- Polygon compactness ---
// --- Kappa ---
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

}  // namespace
}  // namespace telvar::model
