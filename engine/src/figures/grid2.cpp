// The decision grid: which short text answer the capability gives when two numbers of the request vary
// together around the user's values, one cell per combination, coloured by category.
#include "kinds.h"

#include <algorithm>
#include <cmath>

#include "budget.h"
#include "charts.h"
#include "plot_kit.h"
#include "style.h"

namespace telvar {

namespace {

// Equals k_side_max squared, so the largest grid is 11 by 11 solves.
constexpr std::uint64_t k_cells_max = 121;
constexpr std::uint64_t k_side_min = 5;
constexpr std::uint64_t k_side_max = 11;
constexpr std::size_t k_categories_max = 4;
// Counts cells that gave a text, not cells tried.
constexpr std::size_t k_cells_min = 8;

// Holds indices only: column into xs, row into ys, category into the list of texts in the order
// they were first met.
struct Cell {
  std::size_t column;
  std::size_t row;
  std::size_t category;
};

// The edges of cell i halfway to its neighbours; the outer cells reach half a step beyond.
std::pair<double, double> cell_edges(std::span<const double> v, std::size_t i) {
  // For samples 2, 4, 8 the cells span 1 to 3, 3 to 6 and 6 to 10, so neighbours share an edge
  // even when steps are uneven. A single sample has no step and gives two equal edges.
  const std::size_t n = v.size();
  const double before = i > 0 ? (v[i - 1] + v[i]) / 2 : v[0] - ((n > 1 ? v[1] : v[0]) - v[0]) / 2;
  const double after = i + 1 < n ? (v[i] + v[i + 1]) / 2 : v[i] + (v[i] - (i > 0 ? v[i - 1] : v[0])) / 2;
  return {before, after};
}

// The samples must not be empty. For the vertical axis `from` is the frame's bottom and `to` its
// top, so larger values are drawn higher.
FigAxis grid_axis(std::span<const double> v, double from, double to) {
  FigAxis axis{v.front(), v.back(), from, to, false};
  fig_range_pad(axis.low, axis.high);
  fig_range_widen(axis.low, axis.high, 0.06);
  return axis;
}

}  // namespace

std::vector<double> fig_pick_evenly(std::span<const double> list, std::size_t count) {
  const std::size_t n = list.size();
  if (n <= count) return {list.begin(), list.end()};
  std::vector<double> out;
  out.reserve(count);
  // Integer division rounds down: 10 elements and a count of 5 give indices 0, 2, 4, 6, 9. Here
  // the list is longer than count, so no index repeats. The divisor needs a count of at least 2;
  // the grid passes 5 or more.
  for (std::size_t i = 0; i < count; ++i) out.push_back(list[i * (n - 1) / (count - 1)]);
  return out;
}

// Sizes the grid from the remaining budget, solves it row by row, then draws the recorded cells,
// axes and marker. Solves already made stay spent when a later check gives the figure up.
std::optional<FigSketch> fig_build_grid2(FigBudget& budget, const FigPlanState& plan, const SweepInput& a,
                                         const SweepInput& b) {
  if (!a.text_output) return std::nullopt;
  const std::uint64_t rem = fig_budget_remaining(budget);
  // Takes three fifths of the remaining solves, but up to 25 when that share is smaller. With 100
  // left it allows 60 cells, so side 7 and 49 solves; with 30 left it allows 25, so side 5; with
  // 24 left the side is 4 and no figure is drawn.
  const std::uint64_t cells = std::min(std::max(std::min<std::uint64_t>(rem, 25), rem * 3 / 5), k_cells_max);
  const auto side = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(cells)));
  if (side < k_side_min) return std::nullopt;
  const std::size_t r = static_cast<std::size_t>(std::min(side, k_side_max));

  // The second pick caps the axis at r values however many samples come back, which keeps the
  // solves within r * r.
  const std::vector<double> xs = fig_pick_evenly(fig_sweep_samples(a, r - 1), r);
  const std::vector<double> ys = fig_pick_evenly(fig_sweep_samples(b, r - 1), r);

  std::vector<std::string> categories;
  std::vector<Cell> recorded;
  for (std::size_t j = 0; j < ys.size(); ++j) {
    for (std::size_t i = 0; i < xs.size(); ++i) {
      // Both changes start from the request's own inputs, so nothing carries over from one cell to
      // the next.
      const std::vector<NamedInput> inputs =
          fig_vary_input_value(fig_vary_input_value(plan.request_inputs, a, xs[i]), b, ys[j]);
      const std::optional<Answer> answer = fig_budget_solve(budget, inputs);
      if (!answer) continue;
      const std::optional<std::string> text =
          fig_named_value_short_text(fig_answer_values(*budget.model, budget.key, *answer), a.text_output);
      if (!text) continue;
      auto found = std::find(categories.begin(), categories.end(), *text);
      if (found == categories.end()) {
        // A fifth category cannot be coloured: the figure is given up at once.
        if (categories.size() == k_categories_max) return std::nullopt;
        categories.push_back(*text);
        // Set again because push_back may move the storage and invalidate the iterator.
        found = categories.end() - 1;
      }
      recorded.push_back({i, j, static_cast<std::size_t>(found - categories.begin())});
    }
  }
  // With a single category the whole grid would have one colour and show no boundary.
  if (categories.size() < 2 || recorded.size() < k_cells_min) return std::nullopt;

  const FigAxis x = grid_axis(xs, k_plot_frame.left, k_plot_frame.right);
  const FigAxis y = grid_axis(ys, k_plot_frame.bottom, k_plot_frame.top);
  std::string body;
  for (const Cell& cell : recorded) {
    const auto [left, right] = cell_edges(xs, cell.column);
    const auto [bottom, top] = cell_edges(ys, cell.row);
    // Outer cells reach half a step past the end samples, so they are cut to the frame.
    const double px0 = std::max(fig_axis_map(x, left), k_plot_frame.left);
    const double px1 = std::min(fig_axis_map(x, right), k_plot_frame.right);
    // Pixel y grows downward, so the cell's upper value gives the smaller coordinate.
    const double py0 = std::max(fig_axis_map(y, top), k_plot_frame.top);
    const double py1 = std::min(fig_axis_map(y, bottom), k_plot_frame.bottom);
    // Written as a negation so that a NaN coordinate is skipped along with an empty rectangle.
    if (!(px1 > px0) || !(py1 > py0)) continue;
    body += "<rect class=\"";
    body += k_bar_colours.series(cell.category);
    fig_fragment(body, "\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", {px0, py0, px1 - px0, py1 - py0});
  }
  // Comes after the cells because SVG paints later elements on top; the ring and dot follow for
  // the same reason.
  figkit_axes(body, x, y, fig_axis_label(a), fig_axis_label(b), plan.headline);
  const double px = fig_axis_map(x, a.value), py = fig_axis_map(y, b.value);
  fig_fragment(body,
               "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"8\"/>"
               "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"4\"/>",
               {px, py, px, py}, {k_outline_class, k_marker_class});
  // Uses the same category index as the rectangles, so legend and cell colours agree.
  std::vector<FigLegendEntry> legend;
  for (std::size_t k = 0; k < categories.size(); ++k)
    legend.push_back({categories[k], std::string(k_bar_colours.series(k))});
  fig_legend(body, legend);

  const std::string label = fig_capitalize(fig_value_label_or_name(plan.values, *a.text_output));
  const std::string name_a = fig_sweep_reader_name(a), name_b = fig_sweep_reader_name(b);
  FigSketch sketch;
  sketch.body = std::move(body);
  // The title in the inputs' short words.
  const auto words = [](const SweepInput& s) {
    return s.label.empty() ? fig_sweep_name(s) : fig_label_mid_sentence(fig_title_part(fig_label_before_paren(s.label)));
  };
  sketch.title = fig_title_part(label) + " over " + words(a) + " and " + words(b);
  // The first number counts recorded cells, so it can be below the product of the two sides.
  sketch.caption = label + " for " + std::to_string(recorded.size()) + " " + std::to_string(xs.size()) + " × " +
                   std::to_string(ys.size()) + " combinations of " + name_a + " and " + name_b +
                   " around your inputs (the other inputs as entered); the ring marks your inputs, which give " +
                   fig_named_value_short_text(plan.values, a.text_output).value_or("") +
                   ". Blank cells admit no answer.";
  return sketch;
}

}  // namespace telvar
