// The self-test's report: the table of models, the failure lines, the question and formula lines and the
// summary with its verdict, from the workers' cases and the catalog checks. Each function gives lines
// without their line ends; the runner prints them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "selftest/selftest_worker.h"

namespace telvar::desktop {

// At most this many lines of the long failure lists; the summary still counts every entry.
inline constexpr std::size_t k_selftest_most_not_answered_lines = 40;
inline constexpr std::size_t k_selftest_most_not_drawn_lines = 40;
inline constexpr std::size_t k_selftest_most_formula_lines = 20;

// The models' part of the totals, summed over the table's rows.
struct SelftestTotals {
  std::uint64_t capabilities = 0;
  std::uint64_t solved = 0;
  std::uint64_t figures = 0;
  std::uint64_t capabilities_with_figures = 0;
  std::uint64_t explained = 0;
  std::vector<std::string> not_answered;  // joined in model order
  std::vector<std::string> crashed;
  std::vector<std::string> figures_not_drawn;
  double slowest_ms = 0;
  std::string slowest;
};

// How the example questions read.
struct SelftestQuestions {
  std::uint64_t example_questions = 0;
  std::uint64_t read_as_own_capability = 0;
  std::uint64_t own_in_top6 = 0;
};

// How the formulas and conditions typeset.
struct SelftestFormulas {
  std::uint64_t formulas = 0;
  std::uint64_t typeset = 0;
  std::uint64_t conditions = 0;
  std::uint64_t conditions_with_typeset_math = 0;
  std::vector<std::string> failures;  // "{model}/{key}: {why}" or "{model}/{key} (condition): {why}"
};

// The worker threads for the number of processors the system reports: at most 8, and 2 when it reports 0.
unsigned selftest_thread_count(unsigned processors);

// "{name} 1.5.0 self-test: {n} models".
std::string selftest_title_line(std::string_view display_name, std::size_t models);

// The header row and one row per case, in the order given (sorted by model position), with `models` naming
// the positions; each row's numbers are added to `totals`.
std::vector<std::string> selftest_table_lines(const std::vector<std::pair<std::size_t, SelftestCase>>& results,
                                              const std::vector<std::string>& models, SelftestTotals& totals);

// The not-answered, crashed and figure-not-drawn lines, the long lists cut.
std::vector<std::string> selftest_failure_lines(const SelftestTotals& totals);

std::string selftest_ask_line(const SelftestQuestions& questions);

// The formula-not-typeset lines, cut, then the MATH line.
std::vector<std::string> selftest_math_lines(const SelftestFormulas& formulas);

// PASS: every capability solved, none crashed, every figure drawn, every formula and condition typeset.
bool selftest_passed(const SelftestTotals& totals, const SelftestFormulas& formulas);

std::string selftest_summary_line(std::size_t models, const SelftestTotals& totals, const SelftestFormulas& formulas,
                                  double seconds, unsigned threads);

}  // namespace telvar::desktop
