// The urban indices through the procedure runner (values, refusals in the order the computes check) and
// through the engine's solve (the documented answers, the forms of the pack).
// Reference rows, computed once for inputs chosen here:
// - segregation indices: mpmath 1.2.1 at 50 digits from the indices' definitions (the Gini by the plain
//   double sum over all ordered pairs);
// - rank-size rule and density gradient: scipy 1.10.1, scipy.stats.linregress on the logarithms.
// Outputs are rounded to 12 significant digits, so a reference row holds to a relative 1e-11.
//
// --- Helpers ---
// --- Segregation ---
// --- Rank-size rule ---
// --- Density gradient ---
// --- Through the solve ---
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/json.h"
#include "capabilities/urban/urban_indices.h"
#include "formula/rounding.h"
#include "geodesy_solve_support.h"
#include "runtime/builtins.h"

namespace telvar::model {
namespace {

using namespace testing_support;

// --- Helpers ---

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const double k_rounded = 1e-11;  // relative: the outputs carry 12 significant digits

using Values = std::vector<double>;

ProcedureResult exposure(Values x, Values t) {
  return run("orv_segregation_exposure", {{"x", vec(std::move(x))}, {"t", vec(std::move(t))}});
}
ProcedureResult evenness(Values x, Values t) {
  return run("orv_segregation_evenness", {{"x", vec(std::move(x))}, {"t", vec(std::move(t))}});
}
ProcedureResult rank_size(Values populations) {
  return run("orv_rank_size_rule", {{"populations", vec(std::move(populations))}});
}
ProcedureResult gradient(Values r, Values D) {
  return run("orv_density_gradient", {{"r", vec(std::move(r))}, {"D", vec(std::move(D))}});
}

// Each named output within `rel` of its reference, and the second run agreeing exactly.
void expect_outputs(const ProcedureResult& r, const std::vector<const char*>& names, const Values& want,
                    double rel, const std::string& label) {
  std::string expected_names;
  for (const char* name : names) expected_names += (expected_names.empty() ? "" : " ") + std::string(name);
  ASSERT_EQ(output_names(r), expected_names) << label;
  EXPECT_EQ(residual(r), 0.0) << label;
  for (std::size_t k = 0; k < names.size(); ++k)
    EXPECT_TRUE(near_rel(out(r, names[k]), want[k], rel)) << label << " " << names[k];
}

V list_of_floats(const Values& values) {
  std::vector<PyValue> items;
  for (double v : values) items.push_back(PyValue::make_float(v));
  return V(py_list_new(std::move(items)));
}

// --- Segregation ---

TEST(UrbanSegregation, ExposureAndEvennessIndices) {
  struct Case {
    Values x, t;
    Values exposure;  // isolation, exposure, correlation_ratio
    Values evenness;  // dissimilarity, gini, theil_h
    double rel;
    const char* source;
  };
  const Case cases[] = {
      {{12, 340, 75, 0, 910, 48}, {800, 1200, 950, 400, 1500, 620},
       {0.47524706257316752, 0.52475293742683248, 0.29733205196455969},
       {0.54756991546955711, 0.67420385402259742, 0.28459934764730751}, k_rounded, "mpmath, six units, one empty"},
      {{3.5, 17.25, 60, 2}, {10, 40, 75.5, 9}, {0.68629155467966716, 0.31370844532033284, 0.18466114211430403},
       {0.42555862048834596, 0.45340572412685903, 0.14177955947977109}, k_rounded, "mpmath, fractional counts"},
      {{5, 5}, {10, 20}, {0.375, 0.625, 0.0625}, {0.25, 0.25, 0.048035084242561783}, k_rounded, "mpmath, two units"},
      {{100, 200, 50, 800}, {1000, 1000, 1000, 1000}, {0.602173913043, 0.397826086957, 0.441647597254},
       {0.625476735317, 0.717009916095, 0.364724080233}, 0, "documented"},
      // The first unit's share is 0: its entropy is 0 and no logarithm is taken for it.
      {{0, 10, 990}, {500, 500, 1000}, {0.9803, 0.0197, 0.9606}, {0.98, 0.985, 0.924243296417}, 0, "documented"},
      {{1, 1}, {2, 2}, {0.5, 0.5, 0.0}, {0.0, 0.0, 0.0}, 0, "even spread"},
      // D and G are 0.9999999999999999 before the rounding.
      {{10, 0}, {10, 5}, {1.0, 0.0, 1.0}, {1.0, 1.0, 1.0}, 0, "complete separation"},
  };
  for (const Case& c : cases) {
    expect_outputs(exposure(c.x, c.t), {"isolation", "exposure", "correlation_ratio"}, c.exposure, c.rel, c.source);
    expect_outputs(evenness(c.x, c.t), {"dissimilarity", "gini", "theil_h"}, c.evenness, c.rel, c.source);
  }
}

TEST(UrbanSegregation, BothRefuseInTheSameOrder) {
  struct Case {
    Values x, t;
    const char* message;
  };
  const char* const units = "give the group count and the total of every areal unit (at least 2 units)";
  const char* const count = "each count must be zero or positive";
  const char* const total = "each unit total must be a positive number";
  const char* const exceeds = "a group count cannot exceed its unit's total";
  const char* const share = "the group must be present but not the whole population";
  const Case cases[] = {
      {{1, 2, 3}, {5, 5, 5, 5}, units},
      {{1}, {5}, units},
      {{-1, 2}, {0, 5}, count},  // the count of a unit before its total
      {{nan, 2}, {5, 5}, count},
      {{0, 2}, {0, 5}, total},  // a total of 0, even under a count of 0
      {{1, 2}, {inf, 5}, total},
      {{5, -1}, {4, 1}, exceeds},  // the first unit's last check before the second unit's first
      {{1, 2}, {5, -5}, total},
      {{0, 0, 0}, {5, 6, 7}, share},
      {{5, 6, 7}, {5, 6, 7}, share},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(exposure(c.x, c.t)), c.message) << c.message;
    EXPECT_EQ(error_of(evenness(c.x, c.t)), c.message) << c.message;
  }
}

// The Gini numerator is summed over i < j and doubled; it must equal the exactly rounded sum of the list of
// all n² ordered-pair terms, built with the runtime's operations in the written order.
TEST(UrbanSegregation, GiniPairSumEqualsTheListOfAllPairs) {
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> magnitude(-3, 6);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 40; ++trial) {
    const std::size_t n = 2 + trial % 37;
    Values x, t;
    for (std::size_t i = 0; i < n; ++i) {
      t.push_back(std::pow(10.0, magnitude(random)));
      x.push_back(trial % 5 == 0 && i % 3 == 0 ? 0.0 : t.back() * unit(random));
    }
    const PyResult got =
        run_guarded([&] { return orv_segregation_evenness_compute(list_of_floats(x), list_of_floats(t)); });
    ASSERT_TRUE(got) << trial;

    const PyResult want = run_guarded([&] {
      const SegregationUnits u = orv_segregation_inputs(list_of_floats(x), list_of_floats(t));
      std::vector<V> p;
      for (std::size_t i = 0; i < n; ++i) p.push_back(V(u.x[i]) / V(u.t[i]));
      std::vector<PyValue> terms;
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) terms.push_back(((V(u.t[i]) * V(u.t[j])) * abs(p[i] - p[j])).py());
      const V numerator = fsum(V(py_list_new(std::move(terms))));
      return orv_round12(numerator / ((((V(2) * V(u.T)) * V(u.T)) * V(u.P)) * V(u.Q)));
    });
    ASSERT_TRUE(want) << trial;
    EXPECT_EQ(to_f64(V(*got)["gini"]), want->as_float()) << trial;
  }
}

TEST(UrbanSegregation, EntropyOfATwoWaySplit) {
  struct Case {
    double q, expected;
  };
  const Case cases[] = {{0.0, 0.0}, {1.0, 0.0}, {0.5, 0.69314718055994529}, {0.25, 0.56233514461880835}};  // mpmath
  for (const Case& c : cases) {
    EXPECT_TRUE(near_rel(orv_segregation_entropy(c.q, 1.0 - c.q), c.expected, 1e-15)) << c.q;
  }
}

// Totals near the smallest floats made the Gini denominator T² underflow to 0 (a failed division); the
// indices are ratios of the counts, and the group all in one of two units is wholly segregated.
TEST(UrbanSegregation, TinyAndHugeTotalsAreRatios) {
  for (const double scale : {1e-200, 1e160}) {
    const ProcedureResult even = evenness({scale, 0}, {scale, scale});
    ASSERT_EQ(output_names(even), "dissimilarity gini theil_h") << scale;
    EXPECT_EQ(out(even, "gini"), 1.0) << scale;
    EXPECT_EQ(out(even, "dissimilarity"), 1.0) << scale;
    EXPECT_EQ(output_names(exposure({scale, 0}, {scale, scale})), "isolation exposure correlation_ratio") << scale;
  }
}

// η² as a sum of squares: taken as xPx − P it cancelled for a group spread almost evenly (Fraction:
// x = [100, 100, 100, 100.0001], t = 1000 each).
TEST(UrbanSegregation, CorrelationRatioOfAnAlmostEvenGroup) {
  const ProcedureResult r = exposure({100, 100, 100, 100.0001}, {1000, 1000, 1000, 1000});
  ASSERT_EQ(output_names(r), "isolation exposure correlation_ratio");
  EXPECT_TRUE(near_rel(out(r, "correlation_ratio"), 2.0833328705088066e-14, 1e-11));
}

// --- Rank-size rule ---

TEST(UrbanRankSize, FitsTheRankedPopulations) {
  struct Case {
    Values populations;
    Values expected;  // q, P1_fit, r_squared, primacy
    double rel;
    const char* source;
  };
  const Case cases[] = {
      {{52000, 31000, 18500, 16000, 9800, 9100, 7400},
       {1.0224492637568425, 56861.034782378105, 0.9813601478103775, 1.6774193548387097}, k_rounded, "scipy"},
      {{9100, 52000, 7400, 18500, 31000, 9800, 16000},
       {1.0224492637568425, 56861.034782378105, 0.9813601478103775, 1.6774193548387097}, k_rounded, "scipy, any order"},
      {{8400000, 3900000, 2700000, 2300000, 1600000, 1500000, 1400000, 1300000},
       {0.903102243624, 7735648.98926, 0.985306902371, 2.15384615385}, 0, "documented"},
      {{170, 1000, 260, 480, 190, 350}, {0.992989376123, 994.941762864, 0.996107541089, 2.08333333333}, 0,
       "documented, shuffled"},
      {{120, 60, 40}, {1.0, 120.0, 1.0, 2.0}, 0, "exact Zipf series"},
      {{600, 600, 200}, {0.8923179639402917, 708.8651276682419, 0.610822987392175, 1.0}, k_rounded,
       "scipy, two equal largest"},
  };
  for (const Case& c : cases) {
    expect_outputs(rank_size(c.populations), {"q", "P1_fit", "r_squared", "primacy"}, c.expected, c.rel, c.source);
  }
}

TEST(UrbanRankSize, RefusesInOrder) {
  EXPECT_EQ(error_of(rank_size({1000, 500})), "give at least 3 settlement populations");
  EXPECT_EQ(error_of(rank_size({0, -5})), "give at least 3 settlement populations");  // the count first
  EXPECT_EQ(error_of(rank_size({1000, 0, 500})), "each population must be a positive number");
  EXPECT_EQ(error_of(rank_size({1000, 500, -1})), "each population must be a positive number");
  EXPECT_EQ(error_of(rank_size({1000, inf, 500})), "each population must be a positive number");
  // A fitted intercept past ln(largest float): P1_fit alone is past the range of numbers; q, r² and the
  // primacy are still there.
  EXPECT_EQ(output_names(rank_size({1.7e308, 1e308, 1e300})), "past range P1_fit");
}

// --- Density gradient ---

TEST(UrbanDensityGradient, FitsClarksModel) {
  struct Case {
    Values r, D;
    Values expected;  // D0, b, r_squared, half_distance (NaN: None)
    double rel;
    const char* source;
  };
  const Case cases[] = {
      {{0.5, 1.2, 2.0, 3.1, 4.7, 6.0, 8.4}, {15800, 12100, 9900, 7400, 5100, 3900, 2500},
       {16042.44039630673, 0.2306149101231587, 0.9903722735750344, 3.0056477275895714}, k_rounded, "scipy"},
      {{0, 3, 1, 5, 2}, {4100, 1250, 3300, 520, 2200},
       {4645.9554276666695, 0.428854665141192, 0.9862064188583415, 1.616275248706319}, k_rounded,
       "scipy, any order, the centre included"},
      {{1, 2, 4, 6, 8, 10}, {9000, 7600, 5300, 3900, 2800, 2000},
       {10546.3650606, 0.166382733649, 0.999624012299, 4.16598023941}, 0, "documented"},
      {{0.5, 1.5, 2.5, 3.5}, {12000, 8500, 6100, 4300}, {14226.4030311, 0.341065227358, 0.999907570534, 2.0323009353},
       0, "documented"},
      {{0, 1, 2}, {100, 50, 25}, {100.0, 0.69314718056, 1.0, 1.0}, 0, "exact exponential"},
  };
  for (const Case& c : cases)
    expect_outputs(gradient(c.r, c.D), {"D0", "b", "r_squared", "half_distance"}, c.expected, c.rel, c.source);

  // Rising densities: a negative gradient and no half-distance.
  const ProcedureResult rising = gradient({0, 1, 2}, {25, 50, 100});
  ASSERT_EQ(output_names(rising), "D0 b r_squared half_distance");
  EXPECT_EQ(out(rising, "b"), -0.69314718056);
  EXPECT_TRUE(rising.as_outputs().outputs[3].second.is_null());
}

TEST(UrbanDensityGradient, RefusesInOrder) {
  struct Case {
    Values r, D;
    const char* message;
  };
  const char* const pairing = "give one density per distance (at least 3)";
  const Case cases[] = {
      {{1, 2, 3}, {10, 9, 8, 7}, pairing},
      {{1, 2}, {10, 9}, pairing},
      {{1, -1, 3}, {10, 0, 8}, "each distance must be zero or positive"},  // every distance before a density
      {{1, 2, 3}, {10, 0, 8}, "each density must be a positive number"},
      {{1, 2, 3}, {10, nan, 8}, "each density must be a positive number"},
      {{2, 2, 2}, {10, 9, 8}, "the x values must not all be equal"},
      // Equal distances whose mean is inexact leave a rounding residue in the spread.
      {{0.1, 0.1, 0.1}, {100, 50, 25}, "the x values must not all be equal"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(gradient(c.r, c.D)), c.message) << c.message;
  // A steep fall far from the centre puts ln D0 past ln(largest float): D0 alone is past the range.
  EXPECT_EQ(output_names(gradient({100, 101, 102}, {1e300, 1e200, 1e100})), "past range D0");
}

// --- Through the solve ---

TEST(UrbanSolve, DocumentedAnswers) {
  struct Case {
    const char* key;
    const char* inputs;
    const char* expected;
  };
  const Case cases[] = {
      {"orv_segregation_evenness", R"({"x": [100, 200, 50, 800], "t": [1000, 1000, 1000, 1000]})",
       "SOLVED dissimilarity=0.625476735317 gini=0.717009916095 theil_h=0.364724080233"},
      {"orv_segregation_exposure", R"({"x": [100, 200, 50, 800], "t": [1000, 1000, 1000, 1000]})",
       "SOLVED isolation=0.602173913043 exposure=0.397826086957 correlation_ratio=0.441647597254"},
      {"orv_segregation_exposure", R"({"x": [100, 200, 50, 800], "t": [1000, 1000, 0, 1000]})",
       "INVALID_INPUT Residential segregation (exposure): isolation, interaction and correlation ratio: each unit "
       "total must be a positive number."},
      {"orv_segregation_evenness", R"({"x": [1e-200, 0], "t": [1e-200, 1e-200]})",
       "SOLVED dissimilarity=1.0 gini=1.0 theil_h=1.0"},
      {"orv_rank_size_rule",
       R"({"populations": [8400000, 3900000, 2700000, 2300000, 1600000, 1500000, 1400000, 1300000]})",
       "SOLVED q=0.903102243624 P1_fit=7735648.98926 r_squared=0.985306902371 primacy=2.15384615385"},
      {"orv_density_gradient", R"({"r": [1, 2, 4, 6, 8, 10], "D": [9000, 7600, 5300, 3900, 2800, 2000]})",
       "SOLVED D0=10546.3650606 b=0.166382733649 r_squared=0.999624012299 half_distance=4.16598023941"},
      {"orv_density_gradient", R"({"r": [0, 1, 2], "D": [25, 50, 100]})",
       "SOLVED D0=25.0 b=-0.69314718056 r_squared=1.0 half_distance=null"},
      {"orv_density_gradient", R"({"r": [0.1, 0.1, 0.1], "D": [100, 50, 25]})",
       "INVALID_INPUT Urban population density gradient (Clark's negative exponential model): the x values must "
       "not all be equal."},
      {"orv_density_gradient", R"({"r": [100, 101, 102], "D": [1e300, 1e200, 1e100]})",
       "INVALID_INPUT Urban population density gradient (Clark's negative exponential model): D0 cannot be "
       "computed: with D as given, the computation passes the range of numbers this program can represent (about "
       "\u00b11.8e308)."},
  };
  for (const Case& c : cases) EXPECT_EQ(solve_values(c.key, parsed(c.inputs)), c.expected) << c.inputs;
}

TEST(UrbanSolve, DocumentedFormsAndTheirChecksSolve) {
  expect_documented_forms_solve(
      {"orv_segregation_exposure", "orv_segregation_evenness", "orv_rank_size_rule", "orv_density_gradient"});
}

}  // namespace
}  // namespace telvar::model
