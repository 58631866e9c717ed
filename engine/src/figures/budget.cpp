/*
 * Admits and meters the solves of one figures request through a shared FigBudget. The first solve
 * runs without a work limit, and its cost becomes the reference work from which the allowance, the
 * private limits and the forecast follow. Each later solve must pass fig_budget_open, runs inside
 * a WorkLimitScope and charges what it spent, which narrows what the next one may do.
 */
#include "budget.h"

// --- Budget ---
// --- Solving ---
// --- Changed inputs ---

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/meter.h"
#include "solve/engine.h"
#include "values.h"

namespace telvar {

namespace {

constexpr std::uint64_t k_max = std::numeric_limits<std::uint64_t>::max();
// A heavy answer with a known solve time lifts the count cap and leaves the limiting to the work.
constexpr std::uint64_t k_heavy_reference_work = 20000;

// Pins an overflow at k_max, since a wrapped sum would turn a huge limit or charge into a tiny
// one.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t out;
  return __builtin_add_overflow(a, b, &out) ? k_max : out;
}

std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t out;
  return __builtin_mul_overflow(a, b, &out) ? k_max : out;
}

// Work used may exceed the allowance, because the answer solve is charged in full; a plain
// unsigned subtraction would then wrap.
std::uint64_t remaining_work(const FigBudget& budget, std::uint64_t allowance) {
  return budget.work_used > allowance ? 0 : allowance - budget.work_used;
}

// The allowance the request's count of solves or its ms gives, before the clock-off ceiling.
std::uint64_t allowance_by_solves(const FigBudget& budget, std::uint64_t r) {
  if (budget.ms) {
    // With ms 9 and r 20000 this gives 50 solves and 1,000,000 of work; solve_cap plays no part
    // here.
    const double solves = std::min(450.0 / *budget.ms, static_cast<double>(k_fig_solve_cap_max));
    const double work = solves * static_cast<double>(r);
    if (!(work > 0.0)) return 0;  // negative or NaN
    // As a double k_max rounds up to 2^64, so whatever passes this test fits the cast, which is
    // undefined out of range.
    if (work >= static_cast<double>(k_max)) return k_max;
    return static_cast<std::uint64_t>(work);
  }
  // One and a half references per solve, multiplied before halving: r 2000 with a cap of 120 gives
  // 360,000.
  return sat_mul(sat_mul(r, budget.solve_cap), 3) / 2;
}

// A budgeted solve's private limit is lifted on every way out, a thrown defect included.
struct WorkLimitScope {
  // The limit is a reading of the running work counter, not an amount, so callers add the count at
  // the start.
  explicit WorkLimitScope(std::uint64_t limit) {
    py_work_set_limit(limit);
    (void)py_work_take_limit_hit();
  }
  // Sets k_max rather than the previous limit, so these scopes must not nest.
  ~WorkLimitScope() { py_work_set_limit(k_max); }
  WorkLimitScope(const WorkLimitScope&) = delete;
  WorkLimitScope& operator=(const WorkLimitScope&) = delete;
};

}  // namespace

// --- Budget ---

std::uint64_t fig_budget_cap(std::optional<std::uint64_t> budget, bool clock) {
  const std::uint64_t cap = budget ? *budget : clock ? k_fig_solve_cap_max : 120;
  return std::clamp<std::uint64_t>(cap, 1, k_fig_solve_cap_max);
}

FigBudget fig_budget_new(const Model& model, std::string key, std::optional<std::string> target,
                         std::optional<std::uint64_t> budget, std::optional<double> ms, bool clock) {
  FigBudget out;
  out.ms = ms;
  out.start = std::chrono::steady_clock::now();
  // Only the address is kept, so the model must outlive the budget.
  out.model = &model;
  out.key = std::move(key);
  out.target = std::move(target);
  out.solve_cap = fig_budget_cap(budget, clock);
  out.clock = clock;
  return out;
}

std::uint64_t fig_budget_effective_cap(const FigBudget& budget) {
  if (budget.ms && budget.reference_work && *budget.reference_work >= k_heavy_reference_work)
    return k_fig_solve_cap_max;
  return budget.solve_cap;
}

std::optional<std::uint64_t> fig_budget_allowance(const FigBudget& budget) {
  if (!budget.reference_work) return std::nullopt;
  const std::uint64_t by_solves = allowance_by_solves(budget, *budget.reference_work);
  return budget.clock ? by_solves : std::min(by_solves, k_fig_clock_off_work);
}

std::uint64_t fig_budget_elapsed_us(const FigBudget& budget) {
  const auto elapsed = std::chrono::steady_clock::now() - budget.start;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  return us > 0 ? static_cast<std::uint64_t>(us) : 0;
}

bool fig_budget_open(const FigBudget& budget) {
  if (budget.solves_done >= fig_budget_effective_cap(budget)) return false;
  // An allowance just used up also closes the budget: with ms 450 it equals the reference work,
  // and no re-solve follows.
  if (const auto allowance = fig_budget_allowance(budget); allowance && *allowance <= budget.work_used)
    return false;
  return !budget.clock || fig_budget_elapsed_us(budget) < k_fig_time_limit_us;
}

// --- Solving ---

std::optional<Answer> fig_budget_solve(FigBudget& budget, std::span<const NamedInput> inputs) {
  if (!fig_budget_open(budget)) return std::nullopt;
  // Counted before the solve runs, so one that fails or throws still uses up a place.
  ++budget.solves_done;
  const std::uint64_t c0 = py_work_count();
  std::optional<Answer> answer;
  if (!budget.reference_work) {
    answer = engine_solve(*budget.model, budget.key, inputs, budget.target);
    const std::uint64_t spent = py_work_count() - c0;
    // The floor keeps a very cheap answer from leaving almost no allowance, and keeps the divisor
    // in fig_budget_remaining above zero.
    budget.reference_work = std::max(spent, k_fig_reference_work_min);
    budget.work_used = *budget.reference_work;
  } else {
    const std::uint64_t r = *budget.reference_work;
    const std::uint64_t allowance = *fig_budget_allowance(budget);
    // With r 2000 and an allowance of 360,000 one solve may spend 45,000, less once the work left
    // is smaller.
    const std::uint64_t per_solve = std::max(sat_add(r, r / 2), allowance / 8);
    const std::uint64_t limit = std::max<std::uint64_t>(1, std::min(remaining_work(budget, allowance), per_solve));
    {
      WorkLimitScope scope(sat_add(c0, limit));
      answer = engine_solve(*budget.model, budget.key, inputs, budget.target);
    }
    budget.limit_reached = py_work_take_limit_hit();
    const std::uint64_t spent = py_work_count() - c0;
    budget.work_used = sat_add(budget.work_used, spent);
    budget.budgeted_work = sat_add(budget.budgeted_work, spent);
    budget.budgeted_solves = sat_add(budget.budgeted_solves, 1);
    // The charge is already made, so a solve that was cut off still costs its work.
    if (budget.limit_reached) return std::nullopt;
  }
  if (answer->outcome != Outcome::Solved) return std::nullopt;
  return answer;
}

std::optional<double> fig_budget_solve_number(FigBudget& budget, std::span<const NamedInput> inputs,
                                              const FigValueRef& ref) {
  const std::optional<Answer> answer = fig_budget_solve(budget, inputs);
  if (!answer) return std::nullopt;
  return fig_value_number(fig_answer_values(*budget.model, budget.key, *answer), ref);
}

// A forecast, not a gate: it can be 0 while fig_budget_open still admits a solve, when less than
// one mean solve's work is left.
std::uint64_t fig_budget_remaining(const FigBudget& budget) {
  const std::uint64_t cap = fig_budget_effective_cap(budget);
  std::uint64_t n = budget.solves_done >= cap ? 0 : cap - budget.solves_done;
  if (const auto allowance = fig_budget_allowance(budget)) {
    // Until a re-solve has run, the reference work stands in for the mean. With r 2000, cap 120
    // and the clock off, ten re-solves of 4,000 leave 109 by count but 318,000 / 4,000 = 79 by
    // work.
    const std::uint64_t mean = budget.budgeted_solves > 0
                                   ? std::max<std::uint64_t>(1, budget.budgeted_work / budget.budgeted_solves)
                                   : *budget.reference_work;
    n = std::min(n, remaining_work(budget, *allowance) / mean);
  }
  if (budget.clock) {
    const std::uint64_t e = fig_budget_elapsed_us(budget);
    if (e >= k_fig_time_limit_us) return 0;
    if (budget.solves_done > 0) {
      // Time between solves counts too: 5 solves in 50,000 microseconds make 10,000 each, so 20
      // more fit.
      const std::uint64_t per = std::max<std::uint64_t>(1, e / budget.solves_done);
      n = std::min(n, (k_fig_time_limit_us - e) / per);
    }
  }
  return n;
}

// --- Changed inputs ---

std::vector<NamedInput> fig_inputs_with_text(std::span<const NamedInput> inputs, std::string_view name,
                                             std::string_view text) {
  std::vector<NamedInput> out(inputs.begin(), inputs.end());
  fig_inputs_set_text(out, name, text);
  return out;
}

// Changes the caller's entries in place; a name that is not there is not added.
void fig_inputs_set_text(std::span<NamedInput> inputs, std::string_view name, std::string_view text) {
  for (NamedInput& input : inputs)
    if (input.name == name) input.value = InputValue::text(std::string(text));
}

}  // namespace telvar
