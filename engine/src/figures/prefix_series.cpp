// The answer as a function of the text itself: re-solved for the text cut to its first 1, 2, 3, ...
// characters, as a line over the prefix length for one text input, or as a heat map over the prefixes of
// two. With fewer solves left the lengths spread more thinly, always from the first letter to the end.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/num.h"
#include "base/unicode.h"
#include "budget.h"
#include "charts.h"
#include "kinds.h"
#include "tables.h"

namespace telvar {

namespace {

// The limits count characters, not bytes. With fewer than three characters there could not be
// three points for a line.
constexpr std::size_t k_text_chars_min = 3;
constexpr std::size_t k_text_chars_max = 400;
// Upper limits on the lengths per text; the remaining budget can lower both. A full grid has 10 x
// 10 cells, of which 99 need a solve.
constexpr std::size_t k_line_lengths_max = 40;
constexpr std::size_t k_grid_lengths_max = 10;
constexpr std::size_t k_label_chars = 6;

// The length counts characters and utf8_offset turns it into a byte offset, so the cut cannot
// split a multi-byte character: length 1 of a text starting with a two-byte letter keeps both
// bytes.
std::string prefix(const FigTextInput& t, std::size_t length) {
  return t.text.substr(0, unicode::utf8_offset(t.text, length));
}

}  // namespace

// Takes inputs in request order until there are `most` of them. Both forms of the text are kept:
// the UTF-8 one for cutting the inputs to solve, the decoded one for counting and labels.
std::vector<FigTextInput> fig_next_text_input(const FigPlanState& plan, std::size_t most) {
  std::vector<FigTextInput> out;
  for (const NamedInput& input : plan.request_inputs) {
    if (out.size() == most) break;
    const FigInputInfo* info = fig_find_input_info(plan, input.name);
    if (!info || info->type != "text") continue;
    std::optional<std::string> text = fig_input_value_text(input.value);
    if (!text) continue;
    Result<std::u32string> characters = unicode::utf8_decode(*text);
    if (!characters || characters->size() < k_text_chars_min || characters->size() > k_text_chars_max) continue;
    // Only letters and spaces pass, so a text such as "AB1" is skipped and the search goes on with
    // the next input.
    if (!std::all_of(characters->begin(), characters->end(),
                     [](char32_t c) { return c == U' ' || unicode::is_alphabetic(c); }))
      continue;
    out.push_back({input.name, std::move(*text), std::move(*characters)});
  }
  return out;
}

// Spreads the lengths evenly from 1 to n with whole-number division: n = 10 and count = 4 give 1,
// 4, 7, 10, and count = 3 gives 1, 5, 10. In this last branch count is below n, so the steps
// exceed one and no length repeats. A count of 0 or 1 leaves only the full length.
std::vector<std::size_t> fig_spread_lengths(std::size_t n, std::size_t count) {
  std::vector<std::size_t> lengths;
  if (count >= n) {
    for (std::size_t i = 1; i <= n; ++i) lengths.push_back(i);
  } else if (count <= 1) {
    lengths.push_back(n);
  } else {
    for (std::size_t i = 0; i < count; ++i) lengths.push_back(i * (n - 1) / (count - 1) + 1);
  }
  return lengths;
}

std::vector<std::string> fig_prefix_labels(std::u32string_view characters, std::span<const std::size_t> lengths) {
  std::vector<std::string> labels;
  labels.reserve(lengths.size());
  // Prefixes of one text share their beginning and differ at the end, so the labels are shortened
  // at the head.
  for (std::size_t length : lengths)
    labels.push_back(fig_cut_text_head(unicode::utf8_encode(characters.substr(0, length)), k_label_chars));
  return labels;
}

std::optional<FigSketch> fig_build_prefix_series(FigBudget& budget, const FigPlanState& plan) {
  // Only a reference without an index is plotted, so a result that is one entry of a list gives no
  // figure.
  if (plan.references.empty() || plan.references.front().index) return std::nullopt;
  const FigValueRef& ref = plan.references.front();
  const std::string y_label = fig_value_label(plan.values, ref);
  const std::vector<FigTextInput> texts = fig_next_text_input(plan, 2);
  if (texts.empty()) return std::nullopt;
  const std::optional<double> own = fig_value_number(plan.values, ref);
  const std::string bare = fig_label_before_paren(y_label);

  if (texts.size() == 1) {
    const FigTextInput& t = texts.front();
    const std::size_t n = t.characters.size();
    // The full length reuses the known answer, so at least one of these lengths costs no solve and
    // the loop stays within what is left.
    const std::vector<std::size_t> lengths =
        fig_spread_lengths(n, std::min<std::uint64_t>(fig_budget_remaining(budget), k_line_lengths_max));
    FigLineSeries line;
    std::size_t present = 0;
    double lo = INFINITY, hi = -INFINITY;
    for (std::size_t length : lengths) {
      const std::optional<double> y =
          length == n ? own
                      : fig_budget_solve_number(budget, fig_inputs_with_text(plan.request_inputs, t.name, prefix(t, length)), ref);
      if (y) {
        ++present;
        lo = std::min(lo, *y);
        hi = std::max(hi, *y);
        line.points.push_back(FigPoint{static_cast<double>(length), *y});
      } else {
        // A failed solve keeps its place as an empty point, so the series still has one entry for
        // each length.
        line.points.push_back(std::nullopt);
      }
    }
    // Declines with fewer than three points, without the user's own value, or when the curve is
    // flat to within rounding. For lo = hi = 5 the test reads 5e-12 >= 0, and the >= also catches
    // a series of zeros.
    if (present < 3 || 1e-12 * std::max(std::fabs(lo), std::fabs(hi)) >= hi - lo || !own) return std::nullopt;
    FigSketch sketch;
    sketch.title = fig_title_part(bare) + " for growing prefixes of " + t.name;
    sketch.body = fig_line_chart({&line, 1}, {}, 1.0, static_cast<double>(n), "Length of the prefix of " + t.name,
                                 y_label, FigPoint{static_cast<double>(n), *own}, "your full input", plan.headline,
                                 {.discrete = true});
    sketch.caption = fig_capitalize(bare) + " for the first 1, 2, ... letters of " + t.name +
                     "; the last point is your full input (" + fig_entry_label(ref) + " = " + num_format_sig(*own, 4) +
                     ").";
    return sketch;
  }

  const FigTextInput& t1 = texts[0];
  const FigTextInput& t2 = texts[1];
  // The side of the largest square grid the budget can pay for: 50 solves left give 7 and so 49
  // cells, and 200 give 14, which is cut to 10. Below 9 solves there is no figure.
  const auto s = static_cast<std::size_t>(std::sqrt(static_cast<double>(fig_budget_remaining(budget))));
  if (s < 3) return std::nullopt;
  const std::size_t k = std::min(s, k_grid_lengths_max);
  const std::size_t p = t1.characters.size(), q = t2.characters.size();
  const std::vector<std::size_t> rows = fig_spread_lengths(p, k), columns = fig_spread_lengths(q, k);
  // NaN marks a cell without a value, so a failed solve leaves the grid's shape intact.
  std::vector<std::vector<double>> table(rows.size(), std::vector<double>(columns.size(), NAN));
  std::size_t finite = 0;
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < columns.size(); ++j) {
      std::optional<double> y;
      // Both length lists end at the full length, so this holds for the last cell alone, which
      // takes the known answer.
      if (rows[i] == p && columns[j] == q) {
        y = own;
      } else {
        // The second replacement builds on the result of the first, so both texts are shortened in
        // the one solve.
        const std::vector<NamedInput> first = fig_inputs_with_text(plan.request_inputs, t1.name, prefix(t1, rows[i]));
        y = fig_budget_solve_number(budget, fig_inputs_with_text(first, t2.name, prefix(t2, columns[j])), ref);
      }
      if (y) table[i][j] = *y;
      // Counts by adding a bool. A value that is infinite stays in the table but does not count
      // towards the four needed below.
      finite += std::isfinite(table[i][j]);
    }
  if (finite < 4) return std::nullopt;
  FigSketch sketch;
  sketch.title = fig_title_part(bare) + " for the prefixes of " + t1.name + " and " + t2.name;
  sketch.body = fig_build_heatmap(table, fig_prefix_labels(t1.characters, rows),
                                  fig_prefix_labels(t2.characters, columns), plan.headline);
  sketch.caption = "Each cell: " + fig_label_mid_sentence(bare) + " for the first letters of " + t1.name +
                   " (row, its last letters shown) and of " + t2.name +
                   " (column); the bottom-right cell is your full input.";
  return sketch;
}

}  // namespace telvar
