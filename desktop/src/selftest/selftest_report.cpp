/*
 * Turns the numbers of a run into the lines of its report and derives the verdict from those same
 * numbers. The table step has to come first, because it fills the totals while it writes its rows;
 * the failure lines, the verdict and the summary then read them. Long failure lists are cut only
 * as they are written out, so the counts and the verdict rest on the full lists. No state is kept
 * between calls.
 */
#include "selftest/selftest_report.h"

#include <algorithm>

#include <fmt/format.h>

#include "diagnostics/identity.h"

namespace telvar::desktop {

namespace {

constexpr unsigned k_most_threads = 8;
constexpr unsigned k_threads_when_unknown = 2;

// The header and the rows share this format so that their columns line up. The widths are
// minimums: a model name of more than 26 characters is not cut but pushes the rest of its row to
// the right.
constexpr std::string_view k_row = "{:<26} {:>5} {:>7} {:>8} {:>8} {:>9}";

// count x 100 / whole, with 1 in place of a whole of 0.
double percent(std::uint64_t count, std::uint64_t whole) {
  // The floor of 1 avoids a division by zero: 0 of 0 gives 0.0, and 3 of 4 gives 75.0.
  return static_cast<double>(count) * 100.0 / static_cast<double>(std::max<std::uint64_t>(whole, 1));
}

void append_lines(std::vector<std::string>& lines, std::string_view prefix, const std::vector<std::string>& entries,
                  std::size_t most) {
  // With 55 entries and a most of 40, the first 40 are written and no line mentions the other 15.
  const std::size_t shown = std::min(entries.size(), most);
  for (std::size_t i = 0; i < shown; ++i) lines.push_back(fmt::format("  {}: {}", prefix, entries[i]));
}

void append_all(std::vector<std::string>& to, const std::vector<std::string>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

// For example, 16 processors give 8 threads and 4 give 4. Zero is caught first, since the minimum
// would otherwise be 0 threads and no model would be run.
unsigned selftest_thread_count(unsigned processors) {
  if (processors == 0) return k_threads_when_unknown;
  return std::min(processors, k_most_threads);
}

std::string selftest_title_line(std::string_view display_name, std::size_t models) {
  return fmt::format("{} {} self-test: {} models", display_name, k_version, models);
}

std::vector<std::string> selftest_table_lines(const std::vector<std::pair<std::size_t, SelftestCase>>& results,
                                              const std::vector<std::string>& models, SelftestTotals& totals) {
  std::vector<std::string> lines;
  lines.push_back(fmt::format(k_row, "model", "caps", "solved", "figures", "explain", "ms"));
  // The totals are added to and not reset, so the caller passes in fresh ones; a second call with
  // the same results would double each sum and list.
  for (const auto& [position, row] : results) {
    // A position beyond the model list gives a row with a blank name, and its numbers still count.
    const std::string_view model = position < models.size() ? std::string_view(models[position]) : "";
    lines.push_back(fmt::format(k_row, model, row.capabilities, row.solved, row.figures, row.explained, row.ms));
    totals.capabilities += row.capabilities;
    totals.solved += row.solved;
    totals.figures += row.figures;
    totals.capabilities_with_figures += row.capabilities_with_figures;
    totals.explained += row.explained;
    append_all(totals.not_answered, row.not_answered);
    append_all(totals.crashed, row.crashed);
    append_all(totals.figures_not_drawn, row.figures_not_drawn);
    // The strict comparison keeps the earlier row when two are equally slow. If no row took longer
    // than 0 ms, the name stays empty.
    if (row.slowest_ms > totals.slowest_ms) {
      totals.slowest_ms = row.slowest_ms;
      totals.slowest = row.slowest;
    }
  }
  return lines;
}

std::vector<std::string> selftest_failure_lines(const SelftestTotals& totals) {
  std::vector<std::string> lines;
  append_lines(lines, "not answered", totals.not_answered, k_selftest_most_not_answered_lines);
  append_lines(lines, "crashed", totals.crashed, totals.crashed.size());  // never cut
  append_lines(lines, "figure not drawn", totals.figures_not_drawn, k_selftest_most_not_drawn_lines);
  return lines;
}

std::string selftest_ask_line(const SelftestQuestions& questions) {
  // Both shares are taken of all example questions: with 10 questions, 6 read as their own and 8
  // in the top six print as 60.0% and 80.0%.
  return fmt::format("ASK example_questions={} read_as_own_capability={} ({:.1f}%) own_in_top6={} ({:.1f}%)",
                     questions.example_questions, questions.read_as_own_capability,
                     percent(questions.read_as_own_capability, questions.example_questions), questions.own_in_top6,
                     percent(questions.own_in_top6, questions.example_questions));
}

std::vector<std::string> selftest_math_lines(const SelftestFormulas& formulas) {
  std::vector<std::string> lines;
  append_lines(lines, "formula not typeset", formulas.failures, k_selftest_most_formula_lines);
  // The unsigned subtraction for shown_as_text cannot wrap with a tally from the catalog check,
  // which counts a formula before it can count it as typeset. With 50 formulas and 45 typeset it
  // prints 90.00% and 5, and those 5 include formulas whose layout failed. The failed number
  // covers conditions too, so it can be larger than shown_as_text.
  lines.push_back(fmt::format(
      "MATH formulas={} typeset={} ({:.2f}%) shown_as_text={} conditions={} conditions_with_typeset_math={} "
      "failed={}",
      formulas.formulas, formulas.typeset, percent(formulas.typeset, formulas.formulas),
      formulas.formulas - formulas.typeset, formulas.conditions, formulas.conditions_with_typeset_math,
      formulas.failures.size()));
  return lines;
}

bool selftest_passed(const SelftestTotals& totals, const SelftestFormulas& formulas) {
  // The not-answered list needs no test of its own, because each capability in it is missing from
  // solved and makes the two counts differ. How the example questions read has no effect on the
  // verdict.
  return totals.solved == totals.capabilities && totals.crashed.empty() && totals.figures_not_drawn.empty() &&
         formulas.failures.empty();
}

std::string selftest_summary_line(std::size_t models, const SelftestTotals& totals, const SelftestFormulas& formulas,
                                  double seconds, unsigned threads) {
  return fmt::format(
      "SUMMARY models={} capabilities={} solved={} not_answered={} crashed={} figures={} (capabilities with figures "
      "{}) figures_not_drawn={} explained={} slowest={}ms ({}) total={:.1f}s threads={} => {}",
      models, totals.capabilities, totals.solved, totals.not_answered.size(), totals.crashed.size(), totals.figures,
      totals.capabilities_with_figures, totals.figures_not_drawn.size(), totals.explained, totals.slowest_ms,
      totals.slowest, seconds, threads, selftest_passed(totals, formulas) ? "PASS" : "FAIL");
}

}  // namespace telvar::desktop
