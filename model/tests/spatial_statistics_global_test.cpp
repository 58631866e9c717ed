// Global Moran's I, Geary's C, the general G and the join counts through the procedure runner and the solve.
// Reference values, computed once with R 4.2.2 and spdep 1.2-7 on weights and data of our own:
// - moran.test(y, mat2listw(W, style), randomisation = TRUE / FALSE, alternative = "two.sided"): style "W" is
//   our "row", style "B" (0/1 weights) and "M" (weights as given) our "none".
// - geary.test(y, ..., alternative = "two.sided"): spdep's z is (1 − C) / √V, ours (C − 1) / √V, so the
//   table holds its negation.
// - globalG.test(y, mat2listw(W, style = "B")).
// - joincount.multi(factor(y), mat2listw(W, style = "B")): the rows "1:1", "1:0" and "0:0" are BB, BW and
//   WW; its "Jtot" counts the unlike joins only, so J is the sum of the three.
// Outputs carry 12 significant digits, so the spdep rows hold within 1e-10 relative.
//
// --- Helpers ---
// --- Moran's I ---
// --- Geary's C ---
// --- General G ---
// --- Join counts ---
// --- Through the solve ---
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "geodesy_solve_support.h"
#include "runner/registration.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// --- Helpers ---

using Rows = std::vector<std::vector<double>>;

constexpr double kSpdep = 1e-10;  // the tolerance of a row from spdep

ProcedureResult run_stat(const char* key, std::vector<double> y, Rows W, const char* transform = nullptr) {
  CoercedInputs inputs;
  inputs.insert_or_assign("y", vec(std::move(y)));
  inputs.insert_or_assign("W", Coerced::matrix(std::move(W)));
  if (transform) inputs.insert_or_assign("transform", text(transform));
  return model_run_procedure(key, inputs);
}

// Location i neighbours j with weight 1 when they are next to each other on a path, a ring, or a grid of
// `columns` columns (rook's moves); the complete graph joins every pair.
Rows path(std::size_t n) {
  Rows W(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i + 1 < n; ++i) W[i][i + 1] = W[i + 1][i] = 1;
  return W;
}
Rows ring(std::size_t n) {
  Rows W = path(n);
  W[0][n - 1] = W[n - 1][0] = 1;
  return W;
}
Rows grid(std::size_t rows, std::size_t columns) {
  const std::size_t n = rows * columns;
  Rows W(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const long dr = static_cast<long>(i / columns) - static_cast<long>(j / columns);
      const long dc = static_cast<long>(i % columns) - static_cast<long>(j % columns);
      if (std::abs(dr) + std::abs(dc) == 1) W[i][j] = 1;
    }
  return W;
}
Rows complete(std::size_t n, double weight = 1) {
  Rows W(n, std::vector<double>(n, weight));
  for (std::size_t i = 0; i < n; ++i) W[i][i] = 0;
  return W;
}

const Rows kTriangles = {{0, 1, 1, 0, 0, 0}, {1, 0, 1, 0, 0, 0}, {1, 1, 0, 1, 0, 0},
                         {0, 0, 1, 0, 1, 1}, {0, 0, 0, 1, 0, 1}, {0, 0, 0, 1, 1, 0}};
// Weights other than 0 and 1, and asymmetric.
const Rows kWeighted = {{0, 2, 0, 0.5, 0}, {1, 0, 3, 0, 0}, {0, 0.25, 0, 4, 1}, {2, 0, 1, 0, 0}, {0.5, 1, 0, 2, 0}};
const std::vector<double> kY5 = {3.5, -1.25, 7, 0.5, 2.75};
const std::vector<double> kY8 = {3.2, 5.1, 4.4, 7.9, 6.3, 2.2, 5.5, 8.1};

struct Expected {
  const char* name;
  double value;
};

// One run of a statistic that takes a transform, and the outputs expected of it.
struct TransformCase {
  std::vector<double> y;
  Rows W;
  const char* transform;
  std::vector<Expected> values;
  double rel;  // 0 for the exact values of the examples (12 significant digits)
  const char* source;
};

// Checks the outputs (names in order, then each value within rel) of one case.
void expect_outputs(const ProcedureResult& r, const char* names, std::vector<Expected> values, double rel,
                    const std::string& source) {
  ASSERT_EQ(output_names(r), names) << source;
  EXPECT_EQ(residual(r), 0.0) << source;
  for (const Expected& e : values) EXPECT_TRUE(near_rel(out(r, e.name), e.value, rel)) << source << " " << e.name;
}

// --- Moran's I ---

constexpr const char* kMoranOutputs = "I EI VI_norm z_norm p_norm VI_rand z_rand p_rand";

TEST(SpatialStatsMoran, MatchesItsExamplesAndSpdep) {
  const std::vector<TransformCase> cases = {
      {{8, 6, 6, 3, 2, 1}, path(6), "row",
       {{"I", 0.65625}, {"EI", -0.2}, {"VI_norm", 0.140952380952}, {"VI_rand", 0.181792623299}}, 0,
       "worked example"},
      {{1, 2, 1, 2, 1, 2}, ring(6), "none",
       {{"I", -1.0}, {"EI", -0.2}, {"VI_norm", 0.102857142857}, {"VI_rand", 0.16}, {"z_rand", -2.0}}, 0,
       "ring example"},
      {{8, 6, 6, 3, 2, 1}, path(6), "none", {{"EI", -0.2}}, 0, "path as given"},
      {kY8, grid(2, 4), "row",
       {{"I", 0.049312130278563453}, {"EI", -0.14285714285714285}, {"VI_rand", 0.074951482877522332},
        {"z_rand", 0.7019300459412865}, {"p_rand", 0.4827227901727012}, {"VI_norm", 0.06733434114386494},
        {"z_norm", 0.74056918982502384}, {"p_norm", 0.45895469488680612}},
       kSpdep, "spdep W, 2 x 4 grid"},
      {kY8, grid(2, 4), "none",
       {{"I", 0.022599286856018839}, {"VI_rand", 0.069554606670883951}, {"z_rand", 0.62736559654759616},
        {"p_rand", 0.53041961382253333}, {"VI_norm", 0.062766439909297062}, {"z_norm", 0.66041951899595386},
        {"p_norm", 0.50898464969626811}},
       kSpdep, "spdep B, 2 x 4 grid"},
      {kY5, kWeighted, "row",
       {{"I", -0.74390778533635671}, {"EI", -0.25}, {"VI_rand", 0.060271561532146259},
        {"z_rand", -2.0118224500868136}, {"p_rand", 0.044238656513518868}, {"VI_norm", 0.060858276643990947},
        {"z_norm", -2.0021012964531155}, {"p_norm", 0.045273838131207084}},
       kSpdep, "spdep W, asymmetric weights"},
      {kY5, kWeighted, "none",
       {{"I", -0.81256794955425093}, {"VI_rand", 0.062377985708437236}, {"z_rand", -2.2524715420980543},
        {"p_rand", 0.024292489125462835}, {"VI_norm", 0.062930036904985304}, {"z_norm", -2.2425699212460994},
        {"p_norm", 0.024924561701350424}},
       kSpdep, "spdep M, asymmetric weights"},
  };
  for (const TransformCase& c : cases)
    expect_outputs(run_stat("orv_morans_i", c.y, c.W, c.transform), kMoranOutputs, c.values, c.rel, c.source);

  // Similar values cluster on the path: both z scores positive.
  const ProcedureResult worked = run_stat("orv_morans_i", {8, 6, 6, 3, 2, 1}, path(6), "row");
  EXPECT_GT(out(worked, "z_norm"), 0);
  EXPECT_GT(out(worked, "z_rand"), 0);
}

// The refusals Moran's I and Geary's C share, in the order of their checks.
struct Refusal {
  std::vector<double> y;
  Rows W;
  const char* transform;
  const char* message;
};

std::vector<Refusal> shared_refusals(const char* statistic) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string constant =
      std::string("with every pair of locations neighbours ") + statistic + " is constant (variance zero, z undefined)";
  static std::vector<std::string> keep;  // the messages outlive the cases
  keep.push_back(constant);
  const char* zero_variance = keep.back().c_str();
  const std::vector<double> y10 = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3};
  return {
      {{8, 6, 6}, {{0}}, "Row", "give at least 4 observations"},  // before the values, the transform and W
      {{8, nan, 6, 3}, {{0}}, "Row", "each value must be a finite number"},
      {{2, 2, 2, 2}, {{0}}, "Row", "the values must not all be equal"},
      {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, path(6), "row", "the values must not all be equal"},
      {{8, 6, 6, 3}, {{0}}, "Row", "the transform must be row or none"},  // case-sensitive
      {{8, 6, 6, 3}, path(3), "row", "the weights matrix must be 4 x 4 (one row and column per observation)"},
      {{8, 6, 6, 3}, {{1, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {0, 0, 1, 0}}, "none",
       "the weights matrix must have a zero diagonal"},
      {{8, 6, 6, 3}, {{0, 1, 0, 0}, {1, 0, -1, 0}, {0, 1, 0, 1}, {0, 0, 1, 0}}, "row",
       "weights must be zero or positive"},
      {{8, 6, 6, 3}, {{0, 1, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 1, 0}}, "none",
       "every observation needs at least one neighbour (no islands)"},
      // Every pair neighbours under one weight: the statistic does not depend on y.
      {{10, 12, 11, 2}, complete(4), "none", zero_variance},
      {{10, 12, 11, 2}, complete(4), "row", zero_variance},
      {y10, complete(10), "none", zero_variance},
      {y10, complete(10), "row", zero_variance},
      {y10, complete(10, 0.3), "none", zero_variance},
  };
}

TEST(SpatialStatsMoran, RefusesInTheOrderOfItsChecks) {
  for (const Refusal& c : shared_refusals("I"))
    EXPECT_EQ(error_of(run_stat("orv_morans_i", c.y, c.W, c.transform)), c.message) << c.message;
}

TEST(SpatialStatsMoran, ACompleteGraphLessOnePairIsComputed) {
  Rows W = complete(10);
  W[2][7] = W[7][2] = 0;
  for (const char* transform : {"none", "row"}) {
    const ProcedureResult r = run_stat("orv_morans_i", {3, 1, 4, 1, 5, 9, 2, 6, 5, 3}, W, transform);
    EXPECT_EQ(output_names(r), kMoranOutputs) << transform;
    EXPECT_EQ(residual(r), 0.0) << transform;
    EXPECT_TRUE(std::isfinite(out(r, "z_rand"))) << transform;
  }
}

TEST(SpatialStatsMoran, DeviationsAtTheEdgeOfTheDoubleRangeAreNoValidationError) {
  // (m2 / n)² underflows to 0 and the kurtosis divides by it; 1e78⁴ leaves the double range: both past
  // the range of numbers.
  EXPECT_EQ(output_names(run_stat("orv_morans_i", {1e-82, 2e-82, 3e-82, 5e-82}, path(4), "row")), "past range");
  EXPECT_EQ(output_names(run_stat("orv_morans_i", {1e78, 2e78, 3e78, 5e78}, path(4), "row")), "past range");
}

TEST(SpatialStatsMoran, ALargeBandMatrixKeepsItsAnswer) {
  // 400 locations, each linked to those up to two places away: the answers the statistic gave while it
  // worked on a runtime value per weight, now that it works on the floats.
  const std::size_t n = 400;
  Rows W(n, std::vector<double>(n, 0.0));
  std::vector<double> y(n);
  for (std::size_t i = 0; i < n; ++i) {
    y[i] = static_cast<double>(37 * i % 101) + 0.5;
    for (std::size_t j = 0; j < n; ++j)
      if (i != j && (i > j ? i - j : j - i) <= 2) W[i][j] = 1;
  }
  expect_outputs(run_stat("orv_morans_i", y, W, "row"), kMoranOutputs,
                 {{"I", -0.28504835177}, {"EI", -0.00250626566416}, {"VI_norm", 0.00124449858521},
                  {"z_norm", -8.00914108001}, {"p_norm", 1.15512337707e-15}, {"VI_rand", 0.00124824287633},
                  {"z_rand", -7.9971197503}, {"p_rand", 1.27363357134e-15}},
                 0, "band, row");
  expect_outputs(run_stat("orv_morans_i", y, W, "none"), kMoranOutputs,
                 {{"I", -0.284685608184}, {"EI", -0.00250626566416}, {"VI_norm", 0.00124214257645},
                  {"z_norm", -8.00644073226}, {"p_norm", 1.18076013516e-15}, {"VI_rand", 0.00124587968867},
                  {"z_rand", -7.99442374576}, {"p_rand", 1.30181299498e-15}},
                 0, "band, none");
}

// --- Geary's C ---

constexpr const char* kGearyOutputs = "C VC_norm z_norm VC_rand z_rand";

TEST(SpatialStatsGeary, MatchesItsExamplesAndSpdep) {
  Rows path_row_scaled = path(6);
  path_row_scaled[0][1] = 2;  // under "row" scaling a row changes nothing
  const std::vector<Expected> worked = {{"C", 0.1953125},
                                        {"VC_norm", 0.111111111111},
                                        {"z_norm", -2.4140625},
                                        {"VC_rand", 0.132231212798},
                                        {"z_rand", -2.21289223291}};
  const std::vector<Expected> ring_values = {{"C", 1.66666666667},
                                             {"VC_norm", 0.0714285714286},
                                             {"z_norm", 2.49443825785},
                                             {"VC_rand", 0.111111111111},
                                             {"z_rand", 2.0}};
  const std::vector<TransformCase> cases = {
      {{8, 6, 6, 3, 2, 1}, path(6), "row", worked, 0, "worked example"},
      {{8, 6, 6, 3, 2, 1}, path_row_scaled, "row", worked, 0, "worked example, first row scaled"},
      {{8, 6, 6, 3, 2, 1}, path(6), "none",
       {{"C", 0.200892857143},
        {"VC_norm", 0.114285714286},
        {"z_norm", -2.36379080619},
        {"VC_rand", 0.124713010204},
        {"z_rand", -2.26281543089}},
       0, "path as given"},
      {{1, 2, 1, 2, 1, 2}, ring(6), "none", ring_values, 0, "ring example"},
      {{1, 2, 1, 2, 1, 2}, ring(6), "row", ring_values, 0, "ring example, row"},
      {{1, 1, 2, 2}, {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}}, "none",
       {{"C", 0.0}, {"VC_norm", 0.2}, {"z_norm", -2.2360679775}, {"VC_rand", 0.5}, {"z_rand", -1.41421356237}}, 0,
       "neighbours alike"},
      {kY8, grid(2, 4), "row",
       {{"C", 0.81060357664931604},
        {"VC_rand", 0.058522438074927588},
        {"z_rand", -0.78290770634124751},
        {"VC_norm", 0.053240740740740672},
        {"z_norm", -0.82082339987276165}},
       kSpdep, "spdep W, 2 x 4 grid"},
      {kY8, grid(2, 4), "none",
       {{"C", 0.80422968154432528},
        {"VC_rand", 0.059805949554105516},
        {"z_rand", -0.80052454457452338},
        {"VC_norm", 0.057777777777777775},
        {"z_norm", -0.8144537554682878}},
       kSpdep, "spdep B, 2 x 4 grid"},
      {kY5, kWeighted, "row",
       {{"C", 1.453079365079365},
        {"VC_rand", 0.056915654295849584},
        {"z_rand", 1.8991462785821491},
        {"VC_norm", 0.057019349962207096},
        {"z_norm", 1.8974185944149127}},
       kSpdep, "spdep W, asymmetric weights"},
  };
  for (const TransformCase& c : cases)
    expect_outputs(run_stat("orv_gearys_c", c.y, c.W, c.transform), kGearyOutputs, c.values, c.rel, c.source);
}

TEST(SpatialStatsGeary, RefusesInTheOrderOfItsChecks) {
  for (const Refusal& c : shared_refusals("C"))
    EXPECT_EQ(error_of(run_stat("orv_gearys_c", c.y, c.W, c.transform)), c.message) << c.message;
  Rows W = complete(10);
  W[2][7] = W[7][2] = 0;
  for (const char* transform : {"none", "row"})
    EXPECT_EQ(output_names(run_stat("orv_gearys_c", {3, 1, 4, 1, 5, 9, 2, 6, 5, 3}, W, transform)), kGearyOutputs)
        << "complete graph less one pair, " << transform;
}

// --- General G ---

constexpr const char* kGOutputs = "G EG VG z_norm";

TEST(SpatialStatsGeneralG, MatchesItsExamplesAndSpdep) {
  struct Case {
    std::vector<double> y;
    Rows W;
    std::vector<Expected> values;
    double rel;
    const char* source;
  };
  Rows one_way = kTriangles;
  one_way[0][3] = 1;  // the first location lists the fourth, which does not list it back
  Rows grid_one_way = grid(2, 4);
  grid_one_way[0][5] = 1;
  const std::vector<double> worked = {10, 12, 11, 2, 3, 2};
  const std::vector<Case> cases = {
      {worked, kTriangles,
       {{"G", 0.656814449918}, {"EG", 0.466666666667}, {"VG", 0.00892117237964}, {"z_norm", 2.01316931036}}, 0,
       "worked example"},
      // Scaling y leaves G, EG, VG and z unchanged up to rounding.
      {{1.0, 1.2, 1.1, 0.2, 0.3, 0.2}, kTriangles,
       {{"G", 0.656814449918}, {"EG", 0.466666666667}, {"VG", 0.00892117237964}, {"z_norm", 2.01316931036}}, 1e-10,
       "worked example scaled by 0.1"},
      {{4, 8, 2, 6, 5, 7, 3}, ring(7),
       {{"G", 0.309197651663}, {"EG", 0.333333333333}, {"VG", 0.00034194449657}, {"z_norm", -1.30521410986}}, 0,
       "ring example"},
      {worked, one_way, {{"G", 0.673234811166}, {"EG", 0.5}, {"z_norm", 1.72140827593}}, 0, "one-way link"},
      {kY8, grid(2, 4),
       {{"G", 0.33689484177700524},
        {"EG", 0.35714285714285715},
        {"VG", 0.00057284919158276382},
        {"z_norm", -0.8459843118719359}},
       kSpdep, "spdep B, 2 x 4 grid"},
      {kY8, grid_one_way,
       {{"G", 0.34139358928480135}, {"EG", 0.375}, {"VG", 0.0006447539208185582}, {"z_norm", -1.3235036240603588}},
       kSpdep, "spdep B, 2 x 4 grid with a one-way link"},
  };
  for (const Case& c : cases)
    expect_outputs(run_stat("orv_getis_ord_general_g", c.y, c.W), kGOutputs, c.values, c.rel, c.source);
}

TEST(SpatialStatsGeneralG, RefusesInTheOrderOfItsChecks) {
  const std::vector<double> y = {10, 12, 11, 2, 3, 2};
  Rows weight_two = kTriangles;
  weight_two[0][1] = 2;
  Rows diagonal = kTriangles;
  diagonal[0][0] = 1;
  Rows island = kTriangles;
  island[5] = {0, 0, 0, 0, 0, 0};
  struct Case {
    std::vector<double> y;
    Rows W;
    const char* message;
  };
  const Case cases[] = {
      {{10, 12, 11}, {{0}}, "give at least 4 observations"},
      {{0, 0, 0, 0}, {{0}}, "the values must not all be equal"},  // before positivity
      {{10, 12, 0, 2, 3, 2}, {{0}}, "the values must be positive"},
      {{10, 12, -1, 2, 3, 2}, {{0}}, "the values must be positive"},
      {y, weight_two, "the weights must be binary (0 or 1)"},
      {y, diagonal, "the weights matrix must have a zero diagonal"},
      {y, island, "every observation needs at least one neighbour (no islands)"},
      {{10, 12, 11, 2}, complete(4), "with every pair of locations neighbours G is constant (variance zero, z undefined)"},
      {{3, 1, 4, 1, 5, 9, 2, 6, 5, 3}, complete(10),
       "with every pair of locations neighbours G is constant (variance zero, z undefined)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(run_stat("orv_getis_ord_general_g", c.y, c.W)), c.message) << c.message;
}

// Values that differ in their last digits or where one dominates, where moments from raw power sums cancel:
// the ring of five was refused as a complete graph, the dominant value gave z −0.0612 and [1e20, 1, 1, 2]
// divided by a zero m1² − m2. References from exact rationals (python3's fractions.Fraction on the doubles
// given, Getis and Ord's moments, square roots by python3-mpmath); spdep's globalG.test agrees on the ring.
TEST(GeneralGAccuracy, MomentsWithoutCancellation) {
  struct Row {
    const char* source;
    std::vector<double> y;
    Rows W;
    std::vector<Expected> want;
  };
  const Row rows[] = {
      {"Fraction: values near 1000 on a ring of five", {1001, 1002, 1003, 1005, 1004}, ring(5),
       {{"G", 0.5000004473123239}, {"EG", 0.5}, {"VG", 1.276283491470841e-13}, {"z_norm", 1.2520950185524543}}},
      {"Fraction: one dominant value on a path of six", {1e10, 1, 2, 3, 4, 5}, path(6),
       {{"G", 0.066666666895555555},
        {"EG", 0.33333333333333333},
        {"VG", 0.020740740706864198},
        {"z_norm", -1.8516401994679512}}},
      {"Fraction: 1e20 beside three small values", {1e20, 1, 1, 2}, path(4),
       {{"G", 0.25}, {"EG", 0.5}, {"VG", 0.041666666666666667}, {"z_norm", -1.224744871391589}}},
      {"Fraction: values 1e8 apart from their differences", {1e8 + 1, 1e8 + 3, 1e8 + 2, 1e8 + 7, 1e8 + 4, 1e8 + 5},
       path(6),
       {{"G", 0.33333333422222221},
        {"EG", 0.33333333333333333},
        {"VG", 2.765431886748986e-18},
        {"z_norm", 0.53452249585160402}}},
      {"Fraction: nine equal leading digits", {123456789.5, 123456789.25, 123456790.0, 123456789.75, 123456788.5},
       ring(5), {{"G", 0.5}, {"EG", 0.5}, {"VG", 6.0954830969796851e-36}, {"z_norm", 0.083045479853739969}}},
  };
  for (const Row& row : rows)
    expect_outputs(run_stat("orv_getis_ord_general_g", row.y, row.W), kGOutputs, row.want, 1e-11, row.source);
}

// --- Join counts ---

TEST(SpatialStatsJoinCounts, CountsEveryNeighbouringPairOnce) {
  const Rows hexagon = {{0, 1, 1, 0, 0, 0}, {1, 0, 1, 1, 0, 0}, {1, 1, 0, 0, 1, 0},
                        {0, 1, 0, 0, 1, 1}, {0, 0, 1, 1, 0, 1}, {0, 0, 0, 1, 1, 0}};
  Rows with_island = ring(4);
  with_island.push_back({0, 0, 0, 0, 0});
  for (auto& row : with_island) row.resize(5, 0.0);
  struct Case {
    std::vector<double> y;
    Rows W;
    double BB, BW, WW, J;
    const char* source;
  };
  const Case cases[] = {
      {{1, 1, 0, 0, 1, 0}, hexagon, 1, 6, 1, 8, "first question"},
      {{1, 0, 1, 0}, ring(4), 0, 4, 0, 4, "ring of four"},
      {{1, 1, 1, 1}, ring(4), 4, 0, 0, 4, "all black"},
      {{0, 0, 0, 0}, ring(4), 0, 0, 4, 4, "all white"},
      {{1, 0, 1}, path(3), 0, 2, 0, 2, "three areas"},
      {{1, 1, 0, 0, 1}, with_island, 1, 2, 1, 4, "an island takes part in no join"},
      {{1, 0, 1, 0}, Rows(4, std::vector<double>(4, 0.0)), 0, 0, 0, 0, "no neighbours at all"},
      {{1, 1, 0, 1, 0, 0, 1, 0, 1}, grid(3, 3), 3, 6, 3, 12, "spdep, 3 x 3 grid"},
      {{0, 1, 1, 0, 1, 0, 0, 0}, grid(2, 4), 1, 6, 3, 10, "spdep, 2 x 4 grid"},
  };
  for (const Case& c : cases)
    expect_outputs(run_stat("orv_join_counts", c.y, c.W), "BB BW WW J",
                   {{"BB", c.BB}, {"BW", c.BW}, {"WW", c.WW}, {"J", c.J}}, 0, c.source);
}

TEST(SpatialStatsJoinCounts, RefusesInTheOrderOfItsChecks) {
  Rows one_way = ring(4);
  one_way[0][2] = 1;
  Rows weight_two = ring(4);
  weight_two[0][1] = weight_two[1][0] = 2;
  Rows diagonal = ring(4);
  diagonal[1][1] = 1;
  struct Case {
    std::vector<double> y;
    Rows W;
    const char* message;
  };
  const Case cases[] = {
      {{1, 0}, {{0}}, "give at least 3 observations"},
      {{1, 0, 2, 0}, {{0}}, "the variable must be binary (1 black, 0 white)"},  // before W
      {{1, 0, 0.5, 0}, ring(4), "the variable must be binary (1 black, 0 white)"},
      {{1, 0, -1, 0}, ring(4), "the variable must be binary (1 black, 0 white)"},
      {{1, 0, 1, 0}, path(3), "the weights matrix must be 4 x 4 (one row and column per observation)"},
      {{1, 0, 1, 0}, diagonal, "the weights matrix must have a zero diagonal"},
      {{1, 0, 1, 0}, weight_two, "the weights must be binary (0 or 1)"},
      {{1, 0, 1, 0}, one_way, "the weights matrix must be symmetric"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(run_stat("orv_join_counts", c.y, c.W)), c.message) << c.message;
}

// --- Through the solve ---

TEST(SpatialStatsGlobalSolve, AnswersTheDocumentedQuestions) {
  const std::string path6 =
      R"([[0,1,0,0,0,0],[1,0,1,0,0,0],[0,1,0,1,0,0],[0,0,1,0,1,0],[0,0,0,1,0,1],[0,0,0,0,1,0]])";
  const std::string ring6 =
      R"([[0,1,0,0,0,1],[1,0,1,0,0,0],[0,1,0,1,0,0],[0,0,1,0,1,0],[0,0,0,1,0,1],[1,0,0,0,1,0]])";
  const std::string triangles =
      R"([[0,1,1,0,0,0],[1,0,1,0,0,0],[1,1,0,1,0,0],[0,0,1,0,1,1],[0,0,0,1,0,1],[0,0,0,1,1,0]])";
  const std::string hexagon =
      R"([[0,1,1,0,0,0],[1,0,1,1,0,0],[1,1,0,0,1,0],[0,1,0,0,1,1],[0,0,1,1,0,1],[0,0,0,1,1,0]])";
  const std::string k4 = R"([[0,1,1,1],[1,0,1,1],[1,1,0,1],[1,1,1,0]])";
  std::string k10 = "[";
  for (int i = 0; i < 10; ++i) {
    k10 += i ? ",[" : "[";
    for (int j = 0; j < 10; ++j) k10 += std::string(j ? "," : "") + (i == j ? "0" : "1");
    k10 += "]";
  }
  k10 += "]";
  const std::string moran = "Global Moran's I spatial autocorrelation with normal and randomization inference: ";
  const std::string geary = "Geary's C spatial autocorrelation with normal and randomization inference: ";
  const std::string constant = " is constant (variance zero, z undefined).";
  struct Case {
    std::string key, inputs, expected;
  };
  std::vector<Case> cases = {
      {"orv_morans_i", R"({"y":[8,6,6,3,2,1],"W":)" + path6 + R"(,"transform":"row"})",
       "SOLVED I=0.65625 EI=-0.2 VI_norm=0.140952380952 z_norm=2.28068011671 p_norm=0.0225673825813 "
       "VI_rand=0.181792623299 z_rand=2.00822540212 p_rand=0.0446193448302"},
      {"orv_morans_i", R"({"y":[1,2,1,2,1,2],"W":)" + ring6 + R"(,"transform":"none"})",
       "SOLVED I=-1.0 EI=-0.2 VI_norm=0.102857142857 z_norm=-2.49443825785 p_norm=0.0126156672218 VI_rand=0.16 "
       "z_rand=-2.0 p_rand=0.0455002638964"},
      {"orv_gearys_c", R"({"y":[8,6,6,3,2,1],"W":)" + path6 + R"(,"transform":"row"})",
       "SOLVED C=0.1953125 VC_norm=0.111111111111 z_norm=-2.4140625 VC_rand=0.132231212798 z_rand=-2.21289223291"},
      {"orv_getis_ord_general_g", R"({"y":[10,12,11,2,3,2],"W":)" + triangles + "}",
       "SOLVED G=0.656814449918 EG=0.466666666667 VG=0.00892117237964 z_norm=2.01316931036"},
      {"orv_getis_ord_general_g", R"({"y":[10,12,11,2],"W":)" + k4 + "}",
       "INVALID_INPUT Getis-Ord general G (global high/low clustering): with every pair of locations neighbours G" +
           constant},
      {"orv_join_counts", R"({"y":[1,1,0,0,1,0],"W":)" + hexagon + "}", "SOLVED BB=1.0 BW=6.0 WW=1.0 J=8.0"},
      {"orv_morans_i", R"({"y":[8,6,6],"W":)" + path6 + R"(,"transform":"row"})",
       "INVALID_INPUT y: needs at least 4 entries, got 3."},
  };
  for (const char* transform : {"row", "none"}) {
    const std::string tail = std::string(R"(,"transform":")") + transform + "\"}";
    cases.push_back({"orv_morans_i", R"({"y":[10,12,11,2],"W":)" + k4 + tail,
                     "INVALID_INPUT " + moran + "with every pair of locations neighbours I" + constant});
    cases.push_back({"orv_morans_i", R"({"y":[3,1,4,1,5,9,2,6,5,3],"W":)" + k10 + tail,
                     "INVALID_INPUT " + moran + "with every pair of locations neighbours I" + constant});
    cases.push_back({"orv_gearys_c", R"({"y":[10,12,11,2],"W":)" + k4 + tail,
                     "INVALID_INPUT " + geary + "with every pair of locations neighbours C" + constant});
    cases.push_back({"orv_gearys_c", R"({"y":[3,1,4,1,5,9,2,6,5,3],"W":)" + k10 + tail,
                     "INVALID_INPUT " + geary + "with every pair of locations neighbours C" + constant});
  }
  for (const Case& c : cases) EXPECT_EQ(solve_values(c.key, parsed(c.inputs)), c.expected) << c.key << " " << c.inputs;
}

// A matrix written "0, 1; 1, 0" (rows split by ';', entries by ',') or a list written "[1, 0]", as numbers.
Rows read_rows(const std::string& text) {
  Rows rows(1);
  std::string entry;
  for (std::size_t k = 0; k <= text.size(); ++k) {
    const char ch = k < text.size() ? text[k] : ';';
    if (ch == '[' || ch == ']' || ch == ' ') continue;
    if (ch != ',' && ch != ';') {
      entry += ch;
      continue;
    }
    rows.back().push_back(std::stod(entry));
    entry.clear();
    if (ch == ';' && k < text.size()) rows.emplace_back();
  }
  return rows;
}

// Whether the checks of a capability refuse these inputs: a weight on the diagonal always; for the general G
// also a weight other than 0 or 1; for the join counts also a value other than 0 or 1, or an asymmetric pair.
bool refused(const std::string& key, const std::vector<double>& y, const Rows& W) {
  const bool binary_weights = key == "orv_getis_ord_general_g" || key == "orv_join_counts";
  const bool join_counts = key == "orv_join_counts";
  for (std::size_t i = 0; i < W.size(); ++i) {
    if (W[i][i] != 0) return true;
    for (std::size_t j = 0; j < W.size(); ++j) {
      if (binary_weights && W[i][j] != 0 && W[i][j] != 1) return true;
      if (join_counts && W[i][j] != W[j][i]) return true;
    }
  }
  if (join_counts)
    for (double v : y)
      if (v != 0 && v != 1) return true;
  return false;
}

TEST(SpatialStatsGlobalSolve, DocumentedFormsAndTheirChecksSolve) {
  for (const char* key : {"orv_morans_i", "orv_gearys_c", "orv_getis_ord_general_g", "orv_join_counts"}) {
    int forms = 0;
    for (const Json& form : model_get().forms) {
      const Json* k = form.find("key");
      if (!k || k->as_string() != key) continue;
      ++forms;
      EXPECT_EQ(solve_values(key, *form.find("inputs")).rfind("SOLVED", 0), 0u) << form.find("q")->as_string();
      const auto& checks = form.find("checks")->items();
      EXPECT_EQ(checks.size(), 12u) << key;
      for (const Json& check : checks) {
        const Json& inputs = *check.find("inputs");
        const bool refuse =
            refused(key, read_rows(inputs.find("y")->as_string())[0], read_rows(inputs.find("W")->as_string()));
        EXPECT_EQ(solve_values(key, inputs).rfind(refuse ? "INVALID_INPUT" : "SOLVED", 0), 0u)
            << check.find("q")->as_string();
      }
    }
    EXPECT_EQ(forms, 2) << key;
  }
}

}  // namespace
}  // namespace telvar::model
