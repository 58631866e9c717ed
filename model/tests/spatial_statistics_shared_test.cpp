// The model's shared statistics routines: the checks of a variable and of a weights matrix, the weight
// moments, the normal p-value, the straight-line fit and the linear solver. Inputs are written as Python
// literals and read by the engine's evaluator, so that a row reads like the value it stands for.
//
// Reference values, each computed once:
// - S0, S1, S2: R 4.2.2, spdep 1.2-7, spweights.constants(mat2listw(W, style = ...)).
// - p-values: CPython 3.11 (Debian's /usr/bin/python3), math.erfc(abs(z) / math.sqrt(2)).
// - line fits: SciPy 1.10 scipy.stats.linregress (intercept, slope, rvalue ** 2).
// - linear systems: NumPy 1.24 numpy.linalg.solve (LAPACK gesv; another elimination order, so a tolerance).
//
// --- Helpers ---
// --- Variable checks ---
// --- Weights matrix checks ---
// --- Weight moments and p-value ---
// --- Straight-line fit ---
// --- Linear system ---
#include "kernels/statistics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "evaluator/pyeval.h"
#include "runtime/text.h"

namespace telvar::model {
namespace {

// --- Helpers ---

// The runtime value of a Python expression.
V py(std::string_view source) {
  PyResult r = pyeval::pyeval(source);
  if (!r) ADD_FAILURE() << source << ": " << py_error_debug_fmt(r.error());
  return r ? V(std::move(*r)) : V();
}

// The repr of a result, or the debug text of its error: Value("message").
std::string outcome(const PyResult& r) { return r ? py_repr(*r) : py_error_debug_fmt(r.error()); }

// The Floats of a list or tuple result (empty when it failed).
std::vector<double> floats(const PyResult& r) {
  std::vector<double> out;
  if (!r) return out;
  for (const PyValue& v : r->items_read()) out.push_back(v.as_float());
  return out;
}

// --- Variable checks ---

TEST(SpatialStatsValues, RefusesInTheOrderOfTheChecks) {
  struct Case {
    const char* values;
    const char* expected;
  };
  const Case cases[] = {
      {"[1, 2, 3]", R"~(Value("give at least 4 observations"))~"},
      {"[1, float('nan'), 3]", R"~(Value("give at least 4 observations"))~"},  // the count comes first
      {"[1, 2, 3, 4]", "None"},
      {"[1.5, True, 3, 4]", R"~(Value("each value must be a finite number"))~"},  // a Bool is no number here
      {"[1, 2, float('inf'), 4]", R"~(Value("each value must be a finite number"))~"},
      {"[2, 2, 2, float('nan')]", R"~(Value("each value must be a finite number"))~"},
      {"[2.0, 2.0, 2.0, 2.0]", R"~(Value("the values must not all be equal"))~"},
      {"[2, 2, 2, 2, 2]", R"~(Value("the values must not all be equal"))~"},
      // Six values 0.1 have the computed mean 0.10000000000000002 and a spread of rounding residues.
      {"[0.1] * 6", R"~(Value("the values must not all be equal"))~"},
      {"[0.1] * 5 + [0.10000000000000002]", "None"},  // the next double up differs
      {"(1, 2, 2, 2)", "None"},
  };
  for (const Case& c : cases) {
    const V values = py(c.values);
    EXPECT_EQ(outcome(run_guarded([&] {
                orv_statistic_values(values, 4);
                return V();
              })),
              c.expected)
        << c.values;
  }
}

// --- Weights matrix checks ---

TEST(SpatialStatsWeights, RefusesInTheOrderOfTheChecks) {
  struct Case {
    const char* W;
    int n;
    bool binary, symmetric, islands_allowed;
    const char* expected;
  };
  const char* const shape5 = R"~(Value("the weights matrix must be 5 x 5 (one row and column per observation)"))~";
  const char* const shape3 = R"~(Value("the weights matrix must be 3 x 3 (one row and column per observation)"))~";
  const char* const diagonal = R"~(Value("the weights matrix must have a zero diagonal"))~";
  const char* const finite = R"~(Value("each weight must be a finite number"))~";
  const Case cases[] = {
      {"[[0, 1, 0, 1], [1, 0, 1, 0], [0, 1, 0, 1], [1, 0, 1, 0]]", 5, false, false, false, shape5},
      {"[[0, 1, 1], [1, 0], [1, 1, 0]]", 3, false, false, false, shape3},
      {"[[0, 1, 1], [1, 0, 1], [1, 1, 0], [1, 1, 1]]", 3, false, false, false, shape3},
      {"[[0, 1, 1], [1, 1, 1], [1, 1, 0]]", 3, true, false, false, diagonal},
      {"[[0, 1, 1], [1, float('nan'), 1], [1, 1, 0]]", 3, false, false, false, diagonal},
      {"[[-0.0, 1, 1], [1, 0, 1], [1, 1, 0]]", 3, false, false, false, "[[-0.0, 0.5, 0.5], [0.5, 0.0, 0.5], "
                                                                          "[0.5, 0.5, 0.0]]"},
      {"[[0, 1, float('inf')], [1, 0, 1], [1, 1, 0]]", 3, false, false, false, finite},
      {"[[0, True, 1], [1, 0, 1], [1, 1, 0]]", 3, false, false, false, finite},
      {"[[0, 1, -1], [1, 0, 1], [1, 1, 0]]", 3, false, false, false,
       R"~(Value("weights must be zero or positive"))~"},
      {"[[0, 0.5, 1], [1, 0, 1], [1, 1, 0]]", 3, true, false, false,
       R"~(Value("the weights must be binary (0 or 1)"))~"},
      {"[[0, 0.5, 1], [1, 0, 1], [1, 1, 0]]", 3, false, false, false,
       "[[0.0, 0.3333333333333333, 0.6666666666666666], [0.5, 0.0, 0.5], [0.5, 0.5, 0.0]]"},
      // The first asymmetric pair in row order, although a later row holds a weight that is no number.
      {"[[0, 1, 0], [1, 0, 1], [1, float('nan'), 0]]", 3, false, true, false,
       R"~(Value("the weights matrix must be symmetric"))~"},
      {"[[0, 1, 0], [1, 0, 1], [1, float('nan'), 0]]", 3, false, false, false, finite},
      {"[[0, 1, 1], [0, 0, 0], [1, 0, 0]]", 3, false, false, false,
       R"~(Value("every observation needs at least one neighbour (no islands)"))~"},
      {"[[0, 1, 1], [0, 0, 0], [1, 0, 0]]", 3, false, false, true, "[[0.0, 1.0, 1.0], [0.0, 0.0, 0.0], [1.0, 0.0, 0.0]]"},
  };
  for (const Case& c : cases) {
    const V W = py(c.W);
    const V transform = V::str(c.islands_allowed ? "none" : "row");
    EXPECT_EQ(outcome(run_guarded([&] {
                return orv_weights_matrix(
                    W, c.n, transform,
                    {.binary = c.binary, .symmetric = c.symmetric, .islands_allowed = c.islands_allowed});
              })),
              c.expected)
        << c.W;
  }
}

TEST(SpatialStatsWeights, ReturnsANewMatrixOfFloats) {
  const V W = py("[[0, 1, 0, 1], [1, 0, 1, 0], [0, 1, 0, 1], [1, 0, 1, 0]]");
  const std::string before = py_repr(W.py());
  struct Case {
    const char* transform;
    const char* expected;
  };
  const Case cases[] = {
      {"row", "[[0.0, 0.5, 0.0, 0.5], [0.5, 0.0, 0.5, 0.0], [0.0, 0.5, 0.0, 0.5], [0.5, 0.0, 0.5, 0.0]]"},
      {"none", "[[0.0, 1.0, 0.0, 1.0], [1.0, 0.0, 1.0, 0.0], [0.0, 1.0, 0.0, 1.0], [1.0, 0.0, 1.0, 0.0]]"},
      {"Row", "[[0.0, 1.0, 0.0, 1.0], [1.0, 0.0, 1.0, 0.0], [0.0, 1.0, 0.0, 1.0], [1.0, 0.0, 1.0, 0.0]]"},
  };
  for (const Case& c : cases) {
    const PyResult r = run_guarded(
        [&] { return orv_weights_matrix(W, 4, V::str(c.transform), {.binary = true, .symmetric = true}); });
    EXPECT_EQ(outcome(r), c.expected) << c.transform;
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->same_object(W.py()));
  }
  EXPECT_EQ(py_repr(W.py()), before);  // the input is never changed
}

// A large matrix of Floats is worked on as floats; written with Tuple rows, the same weights take the
// path of one runtime value per weight. Both must give the same bits and the same refusals.
TEST(SpatialStatsWeights, LargeFloatMatricesMatchThePathOfValues) {
  constexpr std::int64_t n = 300;
  // Weights that round: 1/d plus a varying share within three places, zero beyond.
  const auto weight = [](std::int64_t i, std::int64_t j) {
    const std::int64_t d = i > j ? i - j : j - i;
    return d == 0 || d > 3 ? 0.0 : 1.0 / static_cast<double>(d) + 0.1 * static_cast<double>((7 * i + 3 * j) % 5);
  };
  const auto matrix = [&](bool as_tuples, const auto& change) {
    std::vector<PyValue> rows;
    for (std::int64_t i = 0; i < n; ++i) {
      std::vector<PyValue> row;
      for (std::int64_t j = 0; j < n; ++j) row.push_back(PyValue::make_float(change(i, j, weight(i, j))));
      rows.push_back(as_tuples ? py_tuple_new(std::move(row)) : py_list_new(std::move(row)));
    }
    return V(py_list_new(std::move(rows)));
  };
  const auto same = [](std::int64_t, std::int64_t, double w) { return w; };
  const auto with = [](std::int64_t at_i, std::int64_t at_j, double value) {
    return [=](std::int64_t i, std::int64_t j, double w) { return i == at_i && j == at_j ? value : w; };
  };
  const auto island = [](std::int64_t i, std::int64_t, double w) { return i == 120 ? 0.0 : w; };
  const auto results = [&](const V& W) {
    std::vector<std::string> out;
    for (const char* transform : {"row", "none"})
      out.push_back(outcome(run_guarded([&] { return orv_weights_matrix(W, n, V::str(transform), {}); })));
    const WeightsChecks all{.binary = true, .symmetric = true, .islands_allowed = true};
    out.push_back(outcome(run_guarded([&] { return orv_weights_matrix(W, n, V::str("none"), all); })));
    out.push_back(outcome(run_guarded([&] { return orv_weights_moments(W); })));
    return out;
  };
  struct Case {
    const char* what;
    std::function<double(std::int64_t, std::int64_t, double)> change;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"as written", same},
      {"NaN weight", with(250, 17, nan)},
      {"negative weight", with(3, 4, -0.25)},
      {"infinite weight", with(299, 298, INFINITY)},
      {"diagonal", with(200, 200, 1.0)},
      {"an island", island},
      {"a negative zero", with(10, 200, -0.0)},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> floats_path = results(matrix(false, c.change));
    EXPECT_EQ(floats_path, results(matrix(true, c.change))) << c.what;
  }
  // The band as written passes the checks but for binary weights; its sums are the values' to the bit.
  const std::vector<std::string> as_written = results(matrix(false, same));
  EXPECT_EQ(as_written[0].substr(0, 6), "[[0.0,");
  EXPECT_EQ(as_written[2], R"~(Value("the weights must be binary (0 or 1)"))~");
  EXPECT_EQ(as_written[3].front(), '(');
}

// --- Weight moments and p-value ---

TEST(SpatialStatsMoments, WeightSumsOfKnownMatrices) {
  struct Case {
    const char* W;
    const char* transform;  // through the weights check first, or null for the matrix as written
    double S0, S1, S2;
    double tolerance;  // relative; 0 where the sums are exact
    const char* source;
  };
  const char* const path6 =
      "[[0, 1, 0, 0, 0, 0], [1, 0, 1, 0, 0, 0], [0, 1, 0, 1, 0, 0], [0, 0, 1, 0, 1, 0], [0, 0, 0, 1, 0, 1], "
      "[0, 0, 0, 0, 1, 0]]";
  const char* const binary5 =
      "[[0, 1, 1, 0, 0], [1, 0, 0, 1, 0], [0, 1, 0, 1, 1], [0, 0, 1, 0, 1], [1, 0, 0, 1, 0]]";
  const char* const weighted5 =
      "[[0, 2, 0, 1, 0.5], [1, 0, 3, 0, 0], [0, 0.25, 0, 4, 1], [2, 0, 1, 0, 0], [0.5, 1, 0, 2, 0]]";
  const Case cases[] = {
      {path6, nullptr, 10, 20, 72, 0, "six-location path"},
      {path6, "row", 6, 7.5, 25, 0, "the path row-standardised"},
      {"[[0, 1, 0, 0, 0, 1], [1, 0, 1, 0, 0, 0], [0, 1, 0, 1, 0, 0], [0, 0, 1, 0, 1, 0], [0, 0, 0, 1, 0, 1], "
       "[1, 0, 0, 0, 1, 0]]",
       nullptr, 12, 24, 96, 0, "six-location ring"},
      {"[[0, 1], [0, 0]]", nullptr, 1, 1, 2, 0, "one-way link"},
      {"[]", nullptr, 0, 0, 0, 0, "no locations"},
      // Asymmetric weights, spdep's mat2listw with style "B" and "W".
      {binary5, "none", 11, 17, 98, 0, "spdep B"},
      {binary5, "row", 5, 3.6666666666666665, 20.166666666666664, 1e-14, "spdep W"},
      {weighted5, "row", 5, 3.9435941043083895, 20.847222222222218, 1e-14, "spdep W, weights other than 1"},
  };
  for (const Case& c : cases) {
    const std::vector<double> S = floats(run_guarded([&] {
      const V W = py(c.W);
      return orv_weights_moments(c.transform ? orv_weights_matrix(W, len(W), V::str(c.transform), {}) : W);
    }));
    ASSERT_EQ(S.size(), 3u) << c.source;
    EXPECT_NEAR(S[0], c.S0, c.tolerance * c.S0) << c.source;
    EXPECT_NEAR(S[1], c.S1, c.tolerance * c.S1) << c.source;
    EXPECT_NEAR(S[2], c.S2, c.tolerance * c.S2) << c.source;
  }
}

TEST(SpatialStatsMoments, NormalPValueIsTwoSided) {
  struct Case {
    const char* z;
    double p;  // CPython math.erfc(abs(z) / math.sqrt(2)), same libm: equal to the last bit
  };
  const Case cases[] = {
      {"0", 1.0},
      {"0.0", 1.0},
      {"1.959963984540054", 0.05000000000000004},
      {"-1.959963984540054", 0.05000000000000004},
      {"2.5", 0.012419330651552278},
      {"-8.0", 1.2441921148543639e-15},
      {"float('inf')", 0.0},
      {"-float('inf')", 0.0},
  };
  for (const Case& c : cases) {
    const PyResult r = run_guarded([&] { return orv_normal_p_value(py(c.z)); });
    ASSERT_TRUE(r && r->is_float()) << c.z;
    EXPECT_EQ(r->as_float(), c.p) << c.z;
  }
  const PyResult nan = run_guarded([&] { return orv_normal_p_value(py("float('nan')")); });
  EXPECT_TRUE(nan && std::isnan(nan->as_float()));
}

// --- Straight-line fit ---

TEST(SpatialStatsLinearFit, FitsLinesAndRefusesConstantX) {
  struct Case {
    const char* x;
    const char* y;
    const char* expected;
  };
  const Case cases[] = {
      {"[1, 2, 3]", "[3, 5, 7]", "(1.0, 2.0, 1.0)"},
      {"[1, 2, 3]", "[3, 2, 1]", "(4.0, -1.0, 1.0)"},
      {"[1, 2, 3]", "[4, 4, 4]", "(4.0, 0.0, 1.0)"},  // y that do not vary fit perfectly
      {"[2, 2, 2]", "[1, 2, 3]", R"~(Value("the x values must not all be equal"))~"},
      // Equal x whose mean is off by a rounding residue: a tiny Sxx, refused all the same.
      {"[0.1, 0.1, 0.1]", "[1, 2, 3]", R"~(Value("the x values must not all be equal"))~"},
      {"[]", "[]", "ZeroDivision"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outcome(run_guarded([&] { return orv_linear_fit(py(c.x), py(c.y)); })), c.expected) << c.x;
}

TEST(SpatialStatsLinearFit, MatchesLinregress) {
  struct Case {
    const char* x;
    const char* y;
    double intercept, slope, r_squared;  // scipy.stats.linregress, relative tolerance 1e-12
  };
  const Case cases[] = {
      {"[0, 1, 2]", "[0, 1, 1]", 0.16666666666666663, 0.5, 0.7499999999999999},
      {"[0.5, 1.7, 3.1, 4.4, 6.0, 7.3]", "[2.1, 2.9, 5.2, 5.9, 8.4, 9.0]", 1.4604814443329985, 1.0755265797392177,
       0.9809783111082069},
      {"[1000000.0, 1000001.0, 1000002.0, 1000003.0, 1000004.0]", "[3.0, -1.5, 2.25, 8.0, 0.5]", -449998.45, 0.45,
       0.0400593471810089},
  };
  for (const Case& c : cases) {
    const std::vector<double> fit = floats(run_guarded([&] { return orv_linear_fit(py(c.x), py(c.y)); }));
    ASSERT_EQ(fit.size(), 3u) << c.x;
    EXPECT_NEAR(fit[0], c.intercept, 1e-12 * std::abs(c.intercept)) << c.x;
    EXPECT_NEAR(fit[1], c.slope, 1e-12 * std::abs(c.slope)) << c.x;
    EXPECT_NEAR(fit[2], c.r_squared, 1e-12 * c.r_squared) << c.x;
  }
}

// The vouched-for sum must be math.fsum's to the bit, sign of zero and refusals included, whether or not
// it can vouch: cancellations, sums half-way between two floats, tiny and huge terms, and random sets.
TEST(SpatialStatsFsumFloats, EqualsFsum) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<std::vector<double>> cases = {
      {},
      {-0.0},
      {-0.0, -0.0},
      {1e16, 1.0, -1e16},
      {1.0, 0x1p-53, 0x1p-106},  // just above half-way: rounds up
      {1.0, 0x1p-53},            // half-way: to even
      {1.0 + 0x1p-52, 0x1p-53},  // half-way: to even, upwards
      {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
      {1e-310, 3e-310, -2e-310},
      {1e308, 1e308},
      {1e308, 1e308, -1e308},
      {inf, 1.0},
      {inf, -inf},
      {0x1p1023, 0x1p970, -0x1p1023},
  };
  std::uint64_t state = 70;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 11;
  };
  for (int k = 0; k < 2000; ++k) {
    std::vector<double> terms(1 + next() % 12);
    for (double& x : terms) {
      const double mantissa = static_cast<double>(next()) * 0x1p-53 - 0.5;
      x = std::ldexp(mantissa, static_cast<int>(next() % 120) - 60);
    }
    if (k % 3 == 0) terms.push_back(-terms.front());  // a cancellation
    cases.push_back(std::move(terms));
  }
  const auto bits = [](const PyResult& r) {
    return r && r->is_float() ? std::to_string(std::bit_cast<std::uint64_t>(r->as_float())) : outcome(r);
  };
  for (const std::vector<double>& terms : cases) {
    std::vector<PyValue> items;
    for (const double x : terms) items.push_back(PyValue::make_float(x));
    const V list(py_list_new(std::move(items)));
    EXPECT_EQ(bits(run_guarded([&] { return V(orv_fsum_floats(terms)); })), bits(run_guarded([&] { return fsum(list); })))
        << py_repr(list.py());
  }
}

// --- Linear system ---

TEST(SpatialStatsSolveLinear, SolvesWithPartialPivotingAndRefusesSingularSystems) {
  const char* const singular = R"~(Value("the equations are singular (the data do not determine the parameters)"))~";
  struct Case {
    const char* A;
    const char* b;
    const char* expected;
  };
  const Case cases[] = {
      {"[[2, 1, -1], [-3, -1, 2], [-2, 1, 2]]", "[8, -11, -3]", "[2.0, 3.0000000000000004, -0.9999999999999999]"},
      {"[[1, 2], [2, 4]]", "[3, 6]", singular},
      {"[]", "[]", "[]"},
      {"[[2]]", "[4]", "[2.0]"},
      {"[[0]]", "[1]", singular},               // the scale falls back to 1.0
      {"[[1e-20]]", "[1e-20]", "[1.0]"},          // the threshold follows the size of A
      {"[[0, 1], [1, 0]]", "[2, 3]", "[3.0, 2.0]"},  // rows swapped at the first column
      {"[[1, 1], [-1, 1]]", "[2, 0]", "[1.0, 1.0]"},  // equal magnitudes keep the upper row
      {"[[1, 1], [1, 1 + 1e-14]]", "[2, 2]", singular},
      {"[[1, 1], [1, 1 + 1e-12]]", "[2, 2]", "[2.0, 0.0]"},
      {"[[0, 0], [0, 0]]", "[0, 0]", singular},
  };
  for (const Case& c : cases) {
    const V A = py(c.A);
    const V b = py(c.b);
    const std::string A_before = py_repr(A.py());
    const std::string b_before = py_repr(b.py());
    EXPECT_EQ(outcome(run_guarded([&] { return orv_solve_linear(A, b); })), c.expected) << c.A;
    EXPECT_EQ(py_repr(A.py()), A_before) << c.A;
    EXPECT_EQ(py_repr(b.py()), b_before) << c.A;
  }
}

TEST(SpatialStatsSolveLinear, MatchesNumpySolve) {
  struct Case {
    const char* A;
    const char* b;
    std::vector<double> x;  // numpy.linalg.solve, relative tolerance 1e-12
  };
  const Case cases[] = {
      {"[[4, -2, 1, 3], [3, 6, -4, 2], [2, 1, 8, -5], [1, -3, 2, 7]]", "[9.5, -1.25, 4, 12]",
       {1.0873639661426846, -0.47052599758162, 0.9632708585247887, 1.0820737605804112}},
      // An ordinary-kriging system: a bordered matrix with a zero in the corner.
      {"[[0, 0.6, 0.9, 1], [0.6, 0, 0.5, 1], [0.9, 0.5, 0, 1], [1, 1, 1, 0]]", "[0.4, 0.3, 0.7, 1]",
       {0.4137931034482759, 0.5689655172413792, 0.017241379310344886, 0.043103448275862065}},
  };
  for (const Case& c : cases) {
    const std::vector<double> x = floats(run_guarded([&] { return orv_solve_linear(py(c.A), py(c.b)); }));
    ASSERT_EQ(x.size(), c.x.size()) << c.A;
    for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], c.x[k], 1e-12 * std::abs(c.x[k])) << c.A << " " << k;
  }
}

}  // namespace
}  // namespace telvar::model
