// The one budget of solves that a figures request spends: the answer solve, then every re-solve of the
// engine's own figure kinds. It refuses a solve past its count of solves, its allowance of runtime work or
// (with the clock on) a quarter of a second, gives each re-solve a private work limit, and hands back only
// SOLVED answers. Builders ask how many more solves it expects to admit and size their sampling to that.
//
// --- Budget ---
// --- Solving ---
// --- Changed inputs ---
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "solve/answer.h"
#include "solve/request.h"

namespace telvar {

struct Model;
struct FigValueRef;

// --- Budget ---

inline constexpr std::uint64_t k_fig_solve_cap_max = 400;
inline constexpr std::uint64_t k_fig_reference_work_min = 2000;
inline constexpr std::uint64_t k_fig_time_limit_us = 250000;
// With the clock off, all re-solves of one request together spend at most this much work: the runtime's
// count of operations, which is the same on every machine (here about a quarter of a second of one core).
// A request whose solve is heavy gets coarser figures, the same on every run, where the clock would have
// stopped it; one whose solve alone costs more gets the figures its answer shows.
inline constexpr std::uint64_t k_fig_clock_off_work = 25'000'000;

struct FigBudget {
  std::optional<double> ms;                     // one solve's duration for the caller; positive and finite
  std::optional<std::uint64_t> reference_work;  // the answer solve's work, at least 2000, once known
  std::chrono::steady_clock::time_point start;
  const Model* model = nullptr;  // borrowed
  std::string key;
  std::optional<std::string> target;
  std::uint64_t solves_done = 0;  // admitted solves, the answer solve included
  std::uint64_t solve_cap = k_fig_solve_cap_max;
  std::uint64_t budgeted_work = 0;    // summed over the solves made once the reference was known
  std::uint64_t budgeted_solves = 0;  // their number
  std::uint64_t work_used = 0;        // charged against the allowance
  bool limit_reached = false;         // the last budgeted solve ran into its private limit
  bool clock = true;
};

// The solve cap: the request's budget, or 400 with the clock on and 120 with it off; then 0 becomes 1 and
// anything above 400 becomes 400.
std::uint64_t fig_budget_cap(std::optional<std::uint64_t> budget, bool clock);

// A budget that starts now with nothing spent and no reference work.
FigBudget fig_budget_new(const Model& model, std::string key, std::optional<std::string> target,
                         std::optional<std::uint64_t> budget, std::optional<double> ms, bool clock);

// 400 when ms is given and the reference work is at least 20000; the solve cap otherwise.
std::uint64_t fig_budget_effective_cap(const FigBudget& budget);
// The work that all re-solves together may spend, at most k_fig_clock_off_work with the clock off; nothing
// before the reference work is known.
std::optional<std::uint64_t> fig_budget_allowance(const FigBudget& budget);
// Whole microseconds since the start (0 when the clock ran backward).
std::uint64_t fig_budget_elapsed_us(const FigBudget& budget);
// Further solves would be admitted now: below the cap, allowance left, and in time when the clock is on.
bool fig_budget_open(const FigBudget& budget);

// --- Solving ---

// One solve of the budget's capability with these inputs, when admitted; the answer only when SOLVED. The
// first solve without a reference work is the answer solve: it runs without a limit and sets the reference.
std::optional<Answer> fig_budget_solve(FigBudget& budget, std::span<const NamedInput> inputs);
// The number the reference names in the answer of such a solve; none when the solve gives none.
std::optional<double> fig_budget_solve_number(FigBudget& budget, std::span<const NamedInput> inputs,
                                              const FigValueRef& ref);

// How many further solves the budget expects to admit, by count, work and time. Changes nothing.
std::uint64_t fig_budget_remaining(const FigBudget& budget);

// --- Changed inputs ---

// Every entry of that name now holds the text: a figure that re-solves over many values of one input
// changes one copy in place.
void fig_inputs_set_text(std::span<NamedInput> inputs, std::string_view name, std::string_view text);
// A copy of the inputs in which every entry of that name holds the text.
std::vector<NamedInput> fig_inputs_with_text(std::span<const NamedInput> inputs, std::string_view name,
                                             std::string_view text);

}  // namespace telvar
