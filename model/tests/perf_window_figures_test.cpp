// What an answer's figures cost a driven window (the clock off, the window's cap of 400 solves), counted in
// the runtime's operations: far below the clock-off ceiling on every worked example, so that their figures
// are what they were; and at most the ceiling as a heavy request grows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "figure_context_support.h"
#include "figures/budget.h"
#include "figures/planner.h"
#include "runner/model_data.h"
#include "runner/registration.h"
#include "runtime/meter.h"
#include "solve/engine.h"

namespace telvar::model {
namespace {

struct Spent {
  std::uint64_t solve = 0;    // the answer's own solve
  std::uint64_t figures = 0;  // everything the figures did after it
  std::size_t count = 0;      // the figures drawn
};

// The answer solved first, as the window's computation does, then its figures from the memo with the
// clock off and the window's cap.
Spent spend(const std::string& key, const std::vector<NamedInput>& inputs) {
  Spent spent;
  const std::uint64_t c0 = py_work_count();
  Answer answer = engine_solve(model_get(), key, inputs, std::nullopt);
  spent.solve = py_work_count() - c0;
  if (answer.outcome != Outcome::Solved) return spent;
  const std::uint64_t c1 = py_work_count();
  const std::vector<Figure> figures = fig_plan(model_get(), key, inputs, std::nullopt, k_fig_solve_cap_max,
                                               std::nullopt, AnswerMemoHit{std::move(answer), spent.solve}, false);
  spent.figures = py_work_count() - c1;
  spent.count = figures.size();
  return spent;
}

TEST(PerfWindowFigures, EveryWorkedExampleStaysFarBelowTheCeiling) {
  const auto catalog = json_parse(embedded_catalog_text());
  ASSERT_TRUE(catalog);
  std::size_t examples = 0;
  for (const auto& [key, cap] : catalog->find("caps")->pairs()) {
    const Spent spent = spend(key, testing_support::worked_example(*catalog, key));
    if (spent.count == 0) continue;
    ++examples;
    // All the figures' work, the model's own re-solves among it, is within a quarter of what the engine's
    // re-solves alone may spend: the ceiling never cuts a worked example's figures.
    EXPECT_LT(spent.figures, k_fig_clock_off_work / 4) << key;
  }
  EXPECT_GE(examples, 90u);
}

// Samples of the empirical semivariogram: n points on a scrambled grid with values on a wave.
std::vector<NamedInput> semivariogram(int n) {
  std::string x = "[", y = "[", z = "[";
  for (int i = 0; i < n; ++i) {
    const std::string sep = i ? ", " : "";
    x += sep + std::to_string(37 * i % 1000) + ".5";
    y += sep + std::to_string(53 * i % 997) + ".25";
    z += sep + std::to_string(i % 11) + "." + std::to_string(i % 7);
  }
  return {{"x", InputValue::text(x + "]")},
          {"y", InputValue::text(y + "]")},
          {"z", InputValue::text(z + "]")},
          {"bin_edges", InputValue::text("[0, 100, 200, 400, 600]")}};
}

TEST(PerfWindowFigures, AGrowingRequestsFiguresKeepToTheCeiling) {
  const std::uint64_t w = k_fig_clock_off_work;
  const Spent small = spend("orv_empirical_semivariogram", semivariogram(300));
  const Spent large = spend("orv_empirical_semivariogram", semivariogram(1200));
  for (const Spent& spent : {small, large}) {
    EXPECT_GE(spent.count, 1u);  // the samples and their semivariogram at least
    // The re-solves spend at most the ceiling; drawing counts a little beside them.
    EXPECT_LE(spent.figures, w + w / 50) << "a solve of " << spent.solve;
  }
  // Sixteen times the pairs: the small request's figures re-solve many times within the ceiling, the
  // large one's solve is a good part of it and they re-solve a few times only.
  EXPECT_GT(small.figures / small.solve, 10u) << small.solve;
  EXPECT_GT(large.solve, w / 4);
  EXPECT_LE(large.figures / large.solve, 4u) << large.solve;
}

}  // namespace
}  // namespace telvar::model
