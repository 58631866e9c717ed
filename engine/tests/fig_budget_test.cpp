// The figure solve budget on the toy model: the cap, the work allowance and effective cap, the answer solve
// that sets the reference work, the private limit of every re-solve, refusals by count, work and time, and
// the count of solves it still expects to admit.
#include "figures/budget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fig_toy_model.h"
#include "runtime/meter.h"

namespace telvar {
namespace {

using fig_test::toy_model;

constexpr std::uint64_t k_max = UINT64_MAX;

// The echo capability after `work` ticks of the work meter.
std::vector<NamedInput> echo(std::int64_t work, const char* out = R"({"r": 5})") {
  return {NamedInput{"out", InputValue::text(out)}, NamedInput{"work", InputValue::integer(work)}};
}

FigBudget budget_of(std::optional<std::uint64_t> cap, std::optional<double> ms = std::nullopt, bool clock = false) {
  return fig_budget_new(toy_model(), "t_echo", std::nullopt, cap, ms, clock);
}

TEST(FigBudget, CapFromTheRequest) {
  struct Row {
    std::optional<std::uint64_t> budget;
    bool clock;
    std::uint64_t cap;
  };
  for (const Row& row : {Row{0, true, 1}, Row{1000, true, 400}, Row{12, false, 12}, Row{std::nullopt, true, 400},
                         Row{std::nullopt, false, 120}, Row{k_max, true, 400}})
    EXPECT_EQ(fig_budget_cap(row.budget, row.clock), row.cap) << row.budget.value_or(999) << " " << row.clock;
}

TEST(FigBudget, AllowanceAndEffectiveCap) {
  struct Row {
    std::uint64_t reference;
    std::uint64_t cap;
    std::optional<double> ms;
    std::uint64_t allowance;
    std::uint64_t effective_cap;
  };
  const Row rows[] = {
      {2000, 400, std::nullopt, 1200000, 400},
      {2000, 120, std::nullopt, 360000, 120},
      {2000, 400, 0.9, 800000, 400},            // min(500, 400) answer solves
      {2000, 400, 4.5, 200000, 400},            // 100 answer solves
      {19999, 10, 3.0, 2999850, 10},            // a light answer keeps the request's cap
      {20000, 10, 3.0, 3000000, 400},           // a heavy one lifts it
      {k_max / 3, 400, std::nullopt, 9223372036854775807u, 400},  // the products saturate, then halve
      {1000000000000000000u, 400, 0.001, k_max, 400},             // beyond 64 bits as a float
  };
  // With the clock on: the clock-off ceiling takes no part.
  for (const Row& row : rows) {
    FigBudget budget = budget_of(row.cap, row.ms, true);
    EXPECT_FALSE(fig_budget_allowance(budget));
    budget.reference_work = row.reference;
    EXPECT_EQ(fig_budget_allowance(budget), row.allowance) << row.reference;
    EXPECT_EQ(fig_budget_effective_cap(budget), row.effective_cap) << row.reference;
  }
}

TEST(FigBudget, AnswerSolveSetsTheReferenceAndReSolvesKeepToTheirLimit) {
  FigBudget budget = budget_of(400);
  ASSERT_TRUE(fig_budget_solve(budget, echo(0)));
  EXPECT_EQ(budget.reference_work, 2000u);  // never below 2000
  EXPECT_EQ(budget.work_used, 2000u);
  EXPECT_EQ(budget.budgeted_solves, 0u);

  // R = 2000 and the allowance 1200000: one re-solve may spend max(3000, 150000).
  EXPECT_TRUE(fig_budget_solve(budget, echo(150000)));
  EXPECT_FALSE(budget.limit_reached);
  EXPECT_FALSE(fig_budget_solve(budget, echo(150001)));
  EXPECT_TRUE(budget.limit_reached);
  EXPECT_EQ(budget.solves_done, 3u);
  EXPECT_EQ(budget.budgeted_solves, 2u);
  EXPECT_EQ(budget.work_used, 2000u + 150000u + 150001u);
  // The thread is left without a limit and with its flag clear.
  EXPECT_EQ(t_work_meter.limit, k_max);
  EXPECT_FALSE(py_work_take_limit_hit());

  FigBudget heavy = budget_of(400);
  ASSERT_TRUE(fig_budget_solve(heavy, echo(5000)));
  EXPECT_EQ(heavy.reference_work, 5000u);
  // An answer that is not SOLVED is counted, and gives nothing.
  FigBudget failing = budget_of(400);
  EXPECT_FALSE(fig_budget_solve(failing, echo(0, "not json")));
  EXPECT_EQ(failing.solves_done, 1u);
  EXPECT_EQ(failing.reference_work, 2000u);
}

TEST(FigBudget, RefusalsByCountWorkAndTime) {
  // A cap of 1: the answer solve takes it.
  FigBudget one = budget_of(0);
  ASSERT_TRUE(fig_budget_solve(one, echo(0)));
  EXPECT_EQ(fig_budget_remaining(one), 0u);
  EXPECT_FALSE(fig_budget_solve(one, echo(0)));
  EXPECT_EQ(one.solves_done, 1u);  // a refusal is not counted
  // With the answer from the memo, exactly one re-solve.
  FigBudget memo = budget_of(0);
  memo.reference_work = 2000;
  EXPECT_EQ(fig_budget_remaining(memo), 1u);
  EXPECT_TRUE(fig_budget_solve(memo, echo(0)));
  EXPECT_FALSE(fig_budget_solve(memo, echo(0)));

  // Work used beyond the allowance: nothing left, never less than nothing.
  FigBudget spent = budget_of(400);
  spent.reference_work = 2000;
  spent.work_used = 2000000;
  EXPECT_EQ(fig_budget_remaining(spent), 0u);
  EXPECT_FALSE(fig_budget_solve(spent, echo(0)));

  // A quarter of a second gone: refused with the clock on, admitted with it off.
  for (bool clock : {true, false}) {
    FigBudget late = budget_of(400, std::nullopt, clock);
    late.start -= std::chrono::milliseconds(300);
    EXPECT_EQ(fig_budget_open(late), !clock);
    EXPECT_EQ(fig_budget_solve(late, echo(0)).has_value(), !clock);
    EXPECT_EQ(fig_budget_remaining(late) == 0, clock);
  }
}

TEST(FigBudget, RemainingFollowsTheMeanWork) {
  FigBudget budget = budget_of(400);
  EXPECT_EQ(fig_budget_remaining(budget), 400u);
  ASSERT_TRUE(fig_budget_solve(budget, echo(0)));
  EXPECT_EQ(fig_budget_remaining(budget), 399u);  // 1198000 / 2000 = 599 is more
  ASSERT_TRUE(fig_budget_solve(budget, echo(100000)));
  EXPECT_EQ(fig_budget_remaining(budget), 10u);  // (1200000 - 102000) / 100000
}

// --- The clock-off ceiling ---

TEST(PerfWindowBudget, WithTheClockOffAllReSolvesTogetherStopAtTheCeiling) {
  struct Row {
    std::uint64_t reference;
    std::optional<double> ms;
    std::uint64_t allowance;
  };
  const Row rows[] = {
      {2000, std::nullopt, 1200000},  // a light answer: 1.5 x 400 answer solves, well below the ceiling
      {k_fig_clock_off_work / 600, std::nullopt, k_fig_clock_off_work / 600 * 600},
      {k_fig_clock_off_work / 100, std::nullopt, k_fig_clock_off_work},
      {k_max / 3, std::nullopt, k_fig_clock_off_work},
      {1000000000000000000u, 0.001, k_fig_clock_off_work},
  };
  for (const Row& row : rows) {
    FigBudget budget = budget_of(400, row.ms, false);
    budget.reference_work = row.reference;
    EXPECT_EQ(fig_budget_allowance(budget), row.allowance) << row.reference;
  }
}

// How many re-solves of `work` each a clock-off budget whose answer (from the memo) cost `reference`
// admits, and the work they spent.
std::pair<std::uint64_t, std::uint64_t> re_solves(std::uint64_t reference, std::int64_t work) {
  FigBudget budget = budget_of(400);
  budget.reference_work = reference;
  std::uint64_t solved = 0;
  while (fig_budget_solve(budget, echo(work))) ++solved;
  return {solved, budget.work_used};
}

TEST(PerfWindowBudget, AHeavyAnswerGetsFewerReSolvesAndNeverMoreWorkThanTheCeiling) {
  const std::uint64_t w = k_fig_clock_off_work;
  // A light answer keeps the count cap.
  EXPECT_EQ(re_solves(2000, 1000).first, 400u);
  // An answer of a tenth of the ceiling: ten re-solves, where the clock's budget would take 400 until its
  // quarter second ran out.
  const auto [tenth, tenth_work] = re_solves(w / 10, static_cast<std::int64_t>(w / 10));
  EXPECT_EQ(tenth, 10u);
  EXPECT_EQ(tenth_work, w);
  // An answer beyond the ceiling: the one re-solve admitted stops at the ceiling and gives nothing.
  const auto [beyond, beyond_work] = re_solves(2 * w, static_cast<std::int64_t>(2 * w));
  EXPECT_EQ(beyond, 0u);
  EXPECT_EQ(beyond_work, w + 1);  // the operation past the limit is counted as it fails
}

TEST(FigBudget, InputsWithText) {
  const std::vector<NamedInput> inputs{{"a", InputValue::integer(1)}, {"b", InputValue::real(2.5)},
                                       {"a", InputValue::text("x")}};
  const std::vector<NamedInput> changed = fig_inputs_with_text(inputs, "a", "linear");
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(changed[0].value, InputValue::text("linear"));
  EXPECT_EQ(changed[1].value, InputValue::real(2.5));
  EXPECT_EQ(changed[2].value, InputValue::text("linear"));
  EXPECT_EQ(fig_inputs_with_text(inputs, "zz", "q")[0].value, InputValue::integer(1));
}

}  // namespace
}  // namespace telvar
