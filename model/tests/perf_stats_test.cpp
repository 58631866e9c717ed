// What the statistics cost as their inputs grow, counted in work rather than time: the kriging map's
// factorisations, the terms of the segregation Gini index's sum; and that the cheaper forms give the
// answers of the dear ones (per-cell solves, exact pair sums, every pair distance, the class bound).
//
// References: the Gini values are exact sums over all pairs in Python's fractions.Fraction, converted to
// float once (tolerance 5e-12 relative: the outputs keep 12 digits); Ripley's counts are Python's
// math.hypot distances of every pair, counted against each radius.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capabilities/geostatistics/kriging.h"
#include "capabilities/urban/urban_indices.h"
#include "figure_context_support.h"
#include "drawings/geostatistics/geostatistics_figures.h"
#include "drawings/grids.h"
#include "kernels/statistics.h"
#include "projections_support.h"

namespace telvar::model {
namespace {

using testing_support::SolvedContext;
using testing_support::engine_answer;
using testing_support::engine_values;

// A list text of n numbers from a linear congruential sequence, in [0, span).
std::string lcg_list(std::size_t n, std::uint64_t seed, double span) {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    out += (i ? ", " : "") + std::to_string(static_cast<double>(seed % 1000000) / 1e6 * span);
  }
  return out + "]";
}

V floats_of(const std::string& text) {
  std::vector<PyValue> items;
  const Result<Json> list = json_parse(text);
  for (const Json& v : list->items()) items.push_back(PyValue::make_float(v.as_double()));
  return V(py_list_new(std::move(items)));
}

struct KrigingCase {
  const char* why;
  std::string x, y, z, model, nugget, sill, range;
};

// The first answer of a solve, as a number, or nothing when it is not SOLVED.
std::optional<double> solved_number(const Answer& a, const char* name) {
  if (a.outcome != Outcome::Solved) return std::nullopt;
  return engine_answer_number(a, name);
}

TEST(PerfStatsKriging, TheSharedSystemGivesEachCellsSolveBitForBit) {
  const KrigingCase cases[] = {
      {"worked example", "[0, 10, 0, 10]", "[0, 0, 10, 10]", "[1, 2, 3, 4]", "spherical", "0", "2", "20"},
      {"second worked example", "[0, 50, 20, 80, 60]", "[0, 10, 70, 40, 90]", "[12, 15, 9, 20, 14]", "exponential",
       "0.5", "10", "100"},
      {"gaussian with a nugget, 40 samples", lcg_list(40, 1, 100), lcg_list(40, 2, 100), lcg_list(40, 3, 9),
       "gaussian", "0.2", "3", "60"},
      {"a range far beyond the samples: the second scale", "[0, 1, 3]", "[0, 2, 1]", "[5, 6, 7]", "exponential", "0",
       "1", "1e300"},
      {"a sill of 1e12", "[0, 1, 3, 7]", "[0, 2, 1, 5]", "[5, 6, 7, 1]", "spherical", "1e11", "1e12", "9"},
  };
  for (const KrigingCase& c : cases) {
    const std::vector<double> xs{-1.5, 0.0, 2.25, 4.0, 33.3, 97.0}, ys{-3.0, 0.0, 1.0, 10.0, 55.5};
    std::vector<double> px, py;
    for (const double x : xs)
      for (const double y : ys) {
        px.push_back(x);
        py.push_back(y);
      }
    const auto cells = orv_ordinary_kriging_surface(floats_of(c.x), floats_of(c.y), floats_of(c.z), px, py,
                                                    V::str(c.model), V(std::stod(c.nugget)), V(std::stod(c.sill)),
                                                    V(std::stod(c.range)));
    ASSERT_EQ(cells.size(), px.size()) << c.why;
    for (std::size_t k = 0; k < px.size(); ++k) {
      std::vector<NamedInput> inputs;
      for (const auto& [name, text] : {std::pair<const char*, std::string>{"x", c.x}, {"y", c.y}, {"z", c.z},
                                       {"model", c.model}, {"nugget", c.nugget}, {"sill", c.sill},
                                       {"range", c.range}})
        inputs.push_back({name, InputValue::text(text)});
      inputs.push_back({"px", InputValue::real(px[k])});
      inputs.push_back({"py", InputValue::real(py[k])});
      const Answer a = engine_solve(model_get(), "orv_ordinary_kriging", inputs, std::nullopt);
      ASSERT_TRUE(cells[k]) << c.why << " at " << px[k] << ", " << py[k];
      EXPECT_EQ(solved_number(a, "estimate"), (*cells[k])[0]) << c.why << " at " << px[k] << ", " << py[k];
      EXPECT_EQ(solved_number(a, "variance"), (*cells[k])[1]) << c.why << " at " << px[k] << ", " << py[k];
    }
  }
}

// The map's cells, read from the figure's context, against one re-solve per cell: the same cells, bit for bit,
// and the same count of the context's solves.
TEST(PerfStatsKriging, TheMapsCellsAreTheCellsOfItsReSolves) {
  const std::vector<std::pair<std::string, std::string>> requests[] = {
      {{"x", "[0, 10, 0, 10]"}, {"y", "[0, 0, 10, 10]"}, {"z", "[1, 2, 3, 4]"}, {"px", "4"}, {"py", "6"},
       {"model", "spherical"}, {"nugget", "0"}, {"sill", "2"}, {"range", "20"}},
      {{"x", lcg_list(30, 4, 50)}, {"y", lcg_list(30, 5, 50)}, {"z", lcg_list(30, 6, 1e6)}, {"px", "7.5"},
       {"py", "12"}, {"model", "gaussian"}, {"nugget", "1e9"}, {"sill", "4e10"}, {"range", "35"}},
  };
  for (const auto& stated : requests) {
    SolvedContext fast("orv_ordinary_kriging", stated), slow("orv_ordinary_kriging", stated);
    ASSERT_TRUE(fast.solved());
    const std::vector<double> xc = mfig_cell_centres(-2, 52, 9), yc = mfig_cell_centres(-1, 11, 7);
    std::array<GridValues, 2> shared, each;
    const std::string_view outputs[] = {"estimate", "variance"};
    EXPECT_EQ(mfig_kriging_cells(fast.ctx, xc, yc, shared), mfig_surface_cells(slow.ctx, xc, yc, outputs, each));
    EXPECT_EQ(shared, each);
    EXPECT_EQ(fast.ctx.solves, slow.ctx.solves);
  }
}

// The figure's factorisations do not grow with the map or the samples: one system serves all 256 cells,
// which still count against the context's solves.
TEST(PerfStatsKriging, TheMapFactorisesOnce) {
  for (const std::size_t n : {10u, 120u}) {
    SolvedContext s("orv_ordinary_kriging", {{"x", lcg_list(n, 11, 100)}, {"y", lcg_list(n, 12, 100)},
                                             {"z", lcg_list(n, 13, 50)}, {"px", "40"}, {"py", "40"},
                                             {"model", "exponential"}, {"nugget", "0.5"}, {"sill", "10"},
                                             {"range", "100"}});
    ASSERT_TRUE(s.solved()) << n;
    const std::uint64_t before = t_work_counts.factorisations;
    const std::optional<Figure> f = mfig_ordinary_kriging(s.ctx);
    ASSERT_TRUE(f) << n;
    EXPECT_EQ(t_work_counts.factorisations - before, 1u) << n;
    EXPECT_EQ(s.ctx.solves, 256u) << n;
    EXPECT_NE(f->caption.find("at each of 256 cell centres"), std::string::npos) << f->caption;
  }
}

// A system the elimination refuses (a Gaussian model without nugget over a range that dwarfs the
// samples) still answers on the samples; the map's cells are then each solved, refused, and left blank.
TEST(PerfStatsKriging, ARefusedSystemLeavesTheCellsToTheirOwnSolves) {
  SolvedContext s("orv_ordinary_kriging", {{"x", "[0, 1, 2]"}, {"y", "[0, 1, 0]"}, {"z", "[1, 2, 3]"}, {"px", "1"},
                                           {"py", "1"}, {"model", "gaussian"}, {"nugget", "0"}, {"sill", "1"},
                                           {"range", "1e8"}});
  ASSERT_TRUE(s.solved());
  const std::vector<double> px{0.5, 1.0}, py{0.5, 1.0};
  const auto cells = orv_ordinary_kriging_surface(floats_of("[0, 1, 2]"), floats_of("[0, 1, 0]"),
                                                  floats_of("[1, 2, 3]"), px, py, V::str("gaussian"), V(0.0),
                                                  V(1.0), V(1e8));
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_FALSE(cells[0]);
  ASSERT_TRUE(cells[1]);  // on the sample (1, 1)
  EXPECT_EQ((*cells[1])[0], 2.0);
  EXPECT_EQ((*cells[1])[1], 0.0);
  EXPECT_FALSE(mfig_ordinary_kriging(s.ctx));
  EXPECT_EQ(s.ctx.solves, 256u);
}

// --- Segregation ---

std::string units_request(const std::vector<long long>& x, const std::vector<long long>& t) {
  std::string xs, ts;
  for (std::size_t i = 0; i < x.size(); ++i) {
    xs += (i ? "," : "") + std::to_string(x[i]);
    ts += (i ? "," : "") + std::to_string(t[i]);
  }
  return R"({"key":"orv_segregation_evenness","inputs":{"x":[)" + xs + R"(],"t":[)" + ts + "]}}";
}

// x_i in [0, t_i], t_i in [100, 1000), from the same sequence as the reference's generator.
std::pair<std::vector<long long>, std::vector<long long>> lcg_units(std::size_t n, std::uint64_t seed) {
  std::vector<long long> x, t;
  for (std::size_t i = 0; i < n; ++i) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    const long long total = 100 + static_cast<long long>(seed % 900);
    seed = (seed * 1103515245 + 12345) % 2147483648;
    x.push_back(static_cast<long long>(seed % static_cast<std::uint64_t>(total + 1)));
    t.push_back(total);
  }
  return {x, t};
}

double gini_of(const std::string& request) {
  const Result<Json> answer = engine_answer(request);
  EXPECT_TRUE(answer && answer->find("outcome")->as_string() == "SOLVED") << request.substr(0, 200);
  if (!answer) return std::nan("");
  for (const Json& row : answer->find("values")->items())
    if (row.items()[0].as_string() == "gini") return row.items()[1].as_double();
  return std::nan("");
}

TEST(PerfStatsSegregation, GiniIsTheExactSumOverAllPairs) {
  const auto [x300, t300] = lcg_units(300, 7);
  const struct {
    std::string request;
    double exact;  // Fraction sum over all pairs
  } cases[] = {
      {units_request({10, 20, 30, 5, 0, 45}, {100, 80, 60, 50, 40, 90}), 0.533724340175953},
      {units_request(x300, t300), 0.6922639539254274},
      // Shares of one in ten million: products and differences far below one.
      {units_request({1, 0, 2, 1, 0, 3}, {10000000, 30000000, 10000000, 5000000, 100000000, 20000000}),
       0.7755102351020421},
  };
  for (const auto& c : cases) EXPECT_NEAR(gini_of(c.request), c.exact, 5e-12 * c.exact) << c.request.substr(0, 120);
}

// One term per unit, however many pairs: twice the units give twice the terms (the compute and its check).
TEST(PerfStatsSegregation, TheGiniSumGrowsWithTheUnitsNotThePairs) {
  std::uint64_t terms[2] = {};
  for (const std::size_t k : {0u, 1u}) {
    const auto [x, t] = lcg_units(k ? 4000 : 2000, 3);
    const std::uint64_t before = t_work_counts.gini_terms;
    (void)gini_of(units_request(x, t));
    terms[k] = t_work_counts.gini_terms - before;
  }
  EXPECT_EQ(terms[0], 2u * 2000u);
  EXPECT_EQ(terms[1], 2u * terms[0]);
}

// --- Counts without the pairs kept ---

// The values of a SOLVED answer as JSON, or the outcome and message.
std::string values_json(const std::string& request) {
  const Result<Json> answer = engine_answer(request);
  if (!answer) return "unreadable";
  if (answer->find("outcome")->as_string() != "SOLVED") return engine_values(request);
  return json_write(*answer->find("values"));
}

TEST(PerfStatsCounts, RipleyCountsEachRadiusInItsPlace) {
  // Radii unsorted and repeated, one equal to three pair distances (5 = hypot(3, 4)), which do not count.
  EXPECT_EQ(values_json(R"({"key":"orv_ripley_k","inputs":{"x":[0,3,6,0,1],"y":[0,4,8,8,1],)"
                        R"("d":[5,1,5,2.5,100,10]}})"),
            R"([["K",[7.68,0.0,7.68,3.84,38.4,34.56],""],)"
            R"(["L",[1.56352803809,0.0,1.56352803809,1.10558127831,3.49615497789,3.31674383492],""],)"
            R"(["area",48.0,""]])");
}

TEST(PerfStatsCounts, AConfusionMatrixHasAtMostAHundredClasses) {
  const auto request = [](int n) {
    std::string rows;
    for (int i = 0; i < n; ++i) {
      rows += i ? ",[" : "[";
      for (int j = 0; j < n; ++j) rows += (j ? "," : "") + std::string(i == j ? "9" : "1");
      rows += "]";
    }
    return R"({"key":"orv_classification_accuracy","inputs":{"matrix":[)" + rows + "]}}";
  };
  // 100 classes: 9 of 108 samples on the diagonal per class.
  EXPECT_EQ(values_json(request(100)).substr(0, 30), R"([["overall",0.0833333333333,"")");
  // Refused as its rows are counted, before a number is read; a text matrix after its reading.
  EXPECT_EQ(engine_values(request(101)),
            "INVALID_INPUT matrix: allows at most 100 rows of at most 100 entries, got 101 rows.");
  std::string wide = "1";
  for (int j = 1; j < 101; ++j) wide += " 1";
  EXPECT_EQ(engine_values(R"({"key":"orv_classification_accuracy","inputs":{"matrix":")" + wide + "; " + wide + R"("}})"),
            "INVALID_INPUT matrix: allows at most 100 rows of at most 100 entries, got a row of 101 entries.");
}

}  // namespace
}  // namespace telvar::model
