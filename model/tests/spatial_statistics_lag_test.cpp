// The spatial lag through the procedure runner and through the solve.
// Reference values: R 4.2.2 with spdep 1.2-7, lag.listw(mat2listw(W, style = "B" or "W"), y), computed once.
//
// --- Through the runner ---
// --- Through the solve ---
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/json.h"
#include "geodesy_solve_support.h"
#include "runner/registration.h"

namespace telvar::model {
namespace {

using namespace testing_support;

using Rows = std::vector<std::vector<double>>;

Coerced mat(Rows rows) { return Coerced::matrix(std::move(rows)); }

ProcedureResult lag(std::vector<double> y, Rows W, const char* transform) {
  return run("orv_spatial_lag", {{"y", vec(std::move(y))}, {"W", mat(std::move(W))}, {"transform", text(transform)}});
}

// The lag output, or empty when the run gave none.
std::vector<double> lag_of(const ProcedureResult& r) {
  std::vector<double> out;
  if (!r.is_outputs()) return out;
  for (const auto& [name, value] : r.as_outputs().outputs)
    if (name == "lag")
      for (const Json& item : value.items()) out.push_back(item.as_double());
  return out;
}

// --- Through the runner ---

TEST(SpatialStatsLag, ComputesTheLagUnderBothTransforms) {
  const Rows ring = {{0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}};
  const Rows star = {{0, 1, 1}, {1, 0, 0}, {1, 0, 0}};
  // Values other than 0 and 1, and an asymmetric matrix, are weights like any other.
  const Rows weighted = {{0, 2, 0, 1, 0.5}, {1, 0, 3, 0, 0}, {0, 0.25, 0, 4, 1}, {2, 0, 1, 0, 0}, {0.5, 1, 0, 2, 0}};
  const Rows binary = {{0, 1, 1, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 1, 1}, {0, 0, 1, 0, 1}, {1, 0, 0, 1, 0}};
  const std::vector<double> y5 = {3.5, -1.25, 7, 0.5, 2.75};
  struct Case {
    std::vector<double> y;
    Rows W;
    const char* transform;
    std::vector<double> expected;
    double tolerance;  // relative; 0 for exact values (the outputs are rounded to 12 significant digits)
    const char* source;
  };
  const Case cases[] = {
      {{8, 6, 6, 3}, ring, "row", {4.5, 7.0, 4.5, 7.0}, 0, "worked example"},
      {{1, 2, 3}, star, "none", {5.0, 1.0, 1.0}, 0, "star"},
      {{1, 2, 3}, star, "row", {2.5, 1.0, 1.0}, 0, "star"},
      {{1, 1, 1, 1}, ring, "none", {2.0, 2.0, 2.0, 2.0}, 0, "equal values"},
      {{4, -4}, {{0, 1}, {1, 0}}, "none", {-4.0, 4.0}, 0, "two locations"},
      {{1, 2, 4}, {{0, 1, 2}, {1, 0, 0}, {1, 0, 0}}, "row", {3.33333333333, 1.0, 1.0}, 0, "12 significant digits"},
      {y5, binary, "none", {5.75, 4.0, 2.0, 9.75, 4.0}, 0, "spdep B"},
      {y5, weighted, "row", {-0.17857142857142855, 6.125, 0.84523809523809512, 4.66666666666666607, 0.4285714285714286},
       1e-11, "spdep W"},
  };
  for (const Case& c : cases) {
    const ProcedureResult r = lag(c.y, c.W, c.transform);
    ASSERT_EQ(output_names(r), "lag") << c.source;
    EXPECT_EQ(residual(r), 0.0) << c.source;
    const std::vector<double> got = lag_of(r);
    ASSERT_EQ(got.size(), c.expected.size()) << c.source;
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(near_rel(got[i], c.expected[i], c.tolerance)) << c.source << " location " << i;
  }
}

TEST(SpatialStatsLag, RefusesInputsInOrder) {
  const Rows ring = {{0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> y;
    Rows W;
    const char* transform;
    const char* message;
  };
  const Case cases[] = {
      {{8}, {{0, 1}}, "Row", "give at least 2 observations"},  // before y's values, the transform and W
      {{8, nan, 6, 3}, {{0}}, "Row", "each value must be a finite number"},
      {{8, 6, 6, 3}, {{0}}, "Row", "the transform must be row or none"},  // case-sensitive
      {{8, 6, 6, 3}, {{0, 1, 0}, {1, 0, 1}, {0, 1, 0}}, "row",
       "the weights matrix must be 4 x 4 (one row and column per observation)"},
      {{8, 6, 6, 3}, {{1, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}}, "none",
       "the weights matrix must have a zero diagonal"},
      {{8, 6, 6, 3}, {{0, 1, 0, 1}, {1, 0, 1, 0}, {0, nan, 0, 1}, {1, 0, 1, 0}}, "row",
       "each weight must be a finite number"},
      {{8, 6, 6, 3}, {{0, 1, 0, 1}, {1, 0, -1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}}, "row",
       "weights must be zero or positive"},
      {{8, 6, 6, 3}, {{0, 1, 0, 1}, {1, 0, 1, 0}, {0, 0, 0, 0}, {1, 0, 1, 0}}, "row",
       "every observation needs at least one neighbour (no islands)"},
      {{8, 6, 6, 3}, {{0, 1, 0, 1}, {1, 0, 1, 0}, {0, 0, 0, 0}, {1, 0, 1, 0}}, "none",
       "every observation needs at least one neighbour (no islands)"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(lag(c.y, c.W, c.transform)), c.message) << c.message;
  EXPECT_EQ(output_names(run("orv_spatial_lag", {{"y", vec({8, 6, 6, 3})}, {"W", mat(ring)}})), "not handled");
}

// --- Through the solve ---

std::string solve_lag(const Json& inputs) { return solve_values("orv_spatial_lag", inputs); }

TEST(SpatialStatsLagSolve, AnswersWithTheLagOrTheMessage) {
  struct Case {
    const char* inputs;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"y": [8, 6, 6, 3], "W": [[0, 1, 0, 1], [1, 0, 1, 0], [0, 1, 0, 1], [1, 0, 1, 0]], "transform": "row"})",
       "SOLVED lag=[4.5,7.0,4.5,7.0]"},
      {R"({"y": [1, 2, 3], "W": [[0, 1, 1], [1, 0, 0], [1, 0, 0]], "transform": "none"})", "SOLVED lag=[5.0,1.0,1.0]"},
      {R"({"y": [1, 2, 3], "W": [[0, 1, 1], [1, 0, 0], [1, 0, 0]], "transform": "row"})", "SOLVED lag=[2.5,1.0,1.0]"},
      {R"({"y": [1, 2, 3], "W": [[0, 1, 1], [0, 0, 0], [1, 0, 0]], "transform": "row"})",
       "INVALID_INPUT Spatial lag of a variable: every observation needs at least one neighbour (no islands)."},
  };
  for (const Case& c : cases) EXPECT_EQ(solve_lag(parsed(c.inputs)), c.expected) << c.inputs;
}

// Whether a matrix written "0, 1; 1, 0" (rows split by ';', entries by ',') has a weight on its diagonal.
bool has_diagonal_weight(const std::string& W) {
  std::size_t row = 0, column = 0;
  std::string entry;
  for (std::size_t k = 0; k <= W.size(); ++k) {
    const char ch = k < W.size() ? W[k] : ';';
    if (ch != ',' && ch != ';') {
      if (ch != ' ') entry += ch;
      continue;
    }
    if (row == column && entry != "0") return true;
    entry.clear();
    ++column;
    if (ch == ';') {
      ++row;
      column = 0;
    }
  }
  return false;
}

TEST(SpatialStatsLagSolve, DocumentedFormsAndTheirChecksSolve) {
  int forms = 0;
  for (const Json& form : model_get().forms) {
    const Json* key = form.find("key");
    if (!key || key->as_string() != "orv_spatial_lag") continue;
    ++forms;
    EXPECT_EQ(solve_lag(*form.find("inputs")).rfind("SOLVED", 0), 0u) << form.find("q")->as_string();
    const auto& checks = form.find("checks")->items();
    EXPECT_EQ(checks.size(), 12u);
    for (const Json& check : checks) {
      // A raised diagonal weight is the one change the checks of W refuse.
      const bool diagonal = has_diagonal_weight(check.find("inputs")->find("W")->as_string());
      const std::string answer = solve_lag(*check.find("inputs"));
      EXPECT_EQ(answer.rfind(diagonal ? "INVALID_INPUT" : "SOLVED", 0), 0u) << check.find("q")->as_string();
    }
  }
  EXPECT_EQ(forms, 2);
}

}  // namespace
}  // namespace telvar::model
