// The figures of the tests of a point pattern: an arrow from every point to its nearest neighbour, and the
// quadrat grid with the count of every cell. Both find again from the inputs what they draw (neighbours,
// counts) only as a check: a picture that disagrees with the answer is not drawn.
#include "point_pattern_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "drawings/frame_marks.h"
#include "drawings/grids.h"
#include "drawings/point_marks.h"
#include "drawings/points.h"
#include "figures/plot_kit.h"
#include "figures/values.h"
#include "kernels/point_patterns.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

// Every point's nearest other point and its distance; the first in input order wins a tie.
struct Neighbour {
  std::size_t j = 0;
  double d = 0.0;
};
// Compares each point with all the others, so the work grows with the square of the number of
// points. A lone point has no neighbour and would keep j = 0, itself, which is why the caller asks
// for at least two.
std::vector<Neighbour> nearest_neighbours(const PointSet& points) {
  const std::size_t n = points.x.size();
  std::vector<Neighbour> found(n);
  for (std::size_t i = 0; i < n; ++i) {
    bool any = false;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const double d = std::hypot(points.x[j] - points.x[i], points.y[j] - points.y[i]);
      // The distance starts at 0, which nothing could beat, so the first candidate is taken
      // through the flag. The strict comparison then keeps the earlier of two equals: for points
      // at 0, 1 and 2 on a line, the middle one keeps point 0.
      if (!any || d < found[i].d) found[i] = {j, d};
      any = true;
    }
  }
  return found;
}

// A grid size as a whole number: the SI value, else the stated number or integer, truncated toward zero.
std::optional<std::size_t> whole_setting(const FigureContext& ctx, std::string_view name) {
  const std::optional<double> v = mfig_answer_number(ctx, name);
  // 2.7 becomes 2, and -3 becomes 0, which the caller turns down as a grid size.
  if (!v) return std::nullopt;
  // Anything beyond a million cells is refused later anyway; the cap keeps the conversion defined.
  return static_cast<std::size_t>(std::clamp(std::trunc(*v), 0.0, 1e6));
}

}  // namespace

// Finds the neighbours again, compares their mean distance with the returned d_obs, and only then
// lays out the frame, the optional study square, the arrows and the dots. The statistics in the
// caption are the answer's own; the neighbours found here supply just the arrows and the check.
std::optional<Figure> mfig_nearest_neighbour_index(FigureContext& ctx) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  if (!points || points->x.size() < 2) return std::nullopt;
  const std::optional<double> d_obs = engine_answer_number(*ctx.answer, "d_obs");
  if (!d_obs) return std::nullopt;
  const std::size_t n = points->x.size();
  const std::vector<Neighbour> neighbours = nearest_neighbours(*points);
  double sum = 0;
  for (const Neighbour& nb : neighbours) sum += nb.d;
  const double mean = sum / static_cast<double>(n);
  // The tolerance is one millionth of the larger value: 2.000001 passes against 2, 2.00001 does
  // not. The floor of 1e-9 keeps it above zero when all points coincide and both means are 0. The
  // finite test is needed on its own, because an infinite mean would make both sides infinite and
  // the comparison would let it through.
  if (!std::isfinite(mean) || std::fabs(mean - *d_obs) > 1e-6 * std::max({std::fabs(mean), std::fabs(*d_obs), 1e-9}))
    return std::nullopt;

  // The area is optional: without a positive one the square, its legend entry and the caption's
  // area phrase are left out, and the figure is still drawn.
  const std::optional<double> area = engine_si_find(ctx.answer->si, "area");
  const bool square = area && *area > 0;
  const double side = square ? std::sqrt(*area) : 0.0;
  // The square stands on the smallest x and smallest y of the points: an area of 100 gives a side
  // of 10 up and to the right of that corner. Points may lie beyond it when they spread wider than
  // the side.
  const double x0 = *std::min_element(points->x.begin(), points->x.end());
  const double y0 = *std::min_element(points->y.begin(), points->y.end());
  std::vector<double> xs = points->x, ys = points->y;
  if (square) {
    // Two opposite corners are enough to widen the extent to the whole square, while the points
    // stay in the lists so that none outside it is cut off.
    xs.insert(xs.end(), {x0, x0 + side});
    ys.insert(ys.end(), {y0, y0 + side});
  }
  std::optional<PlotFrame> frame = mfig_map_frame(xs, ys);
  if (!frame) return std::nullopt;
  if (square) {
    // The first corner is repeated at the end to close the outline.
    const MfigPoint outline[] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}};
    mfig_frame_dashed_line(*frame, outline, 3, "study area " + mfig_num4(*area) + " (square)");
  }
  // Two points that are each other's nearest get two arrows, one each way along the same segment.
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = neighbours[i].j;
    mfig_arrow(*frame, points->x[i], points->y[i], points->x[j], points->y[j], 0, 4);
  }
  // Added once after the loop, so the key has one entry however many arrows there are.
  mfig_legend_add(*frame, "to the nearest neighbour", 0);
  mfig_frame_dots(*frame, mfig_points_from_xy(points->x, points->y), 3, "");
  const std::string body = mfig_frame_finish(std::move(*frame), "x", "y", "");

  const auto d_exp = engine_answer_number(*ctx.answer, "d_exp");
  const auto R = engine_answer_number(*ctx.answer, "R");
  const auto z = engine_answer_number(*ctx.answer, "z");
  const auto p = engine_answer_number(*ctx.answer, "p_value");
  // A missing statistic drops the whole figure even at this stage, as the caption quotes all four.
  if (!d_exp || !R || !z || !p) return std::nullopt;
  const std::string caption =
      "The " + std::to_string(n) + " points x = " + mfig_number_list_text(points->x) + ", y = " +
      mfig_number_list_text(points->y) +
      " with an arrow to each one's nearest neighbour (found here from the inputs; their mean distance equals the "
      "returned " + mfig_num6(*d_obs) + "). The model returns the mean nearest-neighbour distance " +
      mfig_num6(*d_obs) + " against " + mfig_num6(*d_exp) + " expected for a random pattern" +
      (square ? mfig_in_area_text(*area) : "") + ": R = " + mfig_num6(*R) + " (" +
      (*R < 1 ? "below 1 leans to clustering" : "above 1 leans to dispersion") + "), z = " + fig_answer_number_text(*z) +
      ", p = " + fig_answer_number_text(*p) + ".";
  return figkit_model_figure(ctx, "map", "Nearest-neighbour distances of a point pattern", caption, body, k_canvas_height);
}

// Accepts the grid only if its size fits the returned counts, assigns every point to a cell again
// and compares, then draws shaded cells, grid lines and dots from the returned counts. Cells are
// numbered row by row from the bottom left throughout, in the recount, the drawing and the
// caption.
std::optional<Figure> mfig_quadrat_test(FigureContext& ctx) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  if (!points) return std::nullopt;
  const std::optional<std::size_t> nx = whole_setting(ctx, "nx");
  const std::optional<std::size_t> ny = whole_setting(ctx, "ny");
  const std::optional<std::vector<double>> counts = figkit_value_numbers(ctx.answer->values, "counts");
  if (!nx || !ny || !counts) return std::nullopt;
  // Both factors are capped at a million, so the product is at most 1e12 and cannot wrap in a
  // 64-bit size.
  const std::size_t cells = *nx * *ny;
  // The size match lets the later loops index the counts by row and column without further tests;
  // the limit of 400 cells bounds the drawing.
  if (*nx < 1 || *ny < 1 || cells != counts->size() || cells > 400) return std::nullopt;
  const auto [xmin, xmax] = std::minmax_element(points->x.begin(), points->x.end());
  const auto [ymin, ymax] = std::minmax_element(points->y.begin(), points->y.end());
  // Points all on one vertical or horizontal line span no area, and the cells would have no width
  // or height.
  if (!(*xmax > *xmin) || !(*ymax > *ymin)) return std::nullopt;
  // Cell width and height: x from 0 to 10 in 4 columns gives 2.5.
  const double cw = (*xmax - *xmin) / static_cast<double>(*nx), ch = (*ymax - *ymin) / static_cast<double>(*ny);

  // Each cell holds its west and south edges; the last column and row also their east and north edges.
  std::vector<double> recount(cells, 0.0);
  const V columns(static_cast<std::int64_t>(*nx)), rows(static_cast<std::int64_t>(*ny));
  for (std::size_t k = 0; k < points->x.size(); ++k) {
    // Column and row come from the kernel's own cell function, not from a division by cw and ch,
    // so that rounding at an edge cannot be settled differently here.
    const std::int64_t c = as_i64(orv_quadrat_cell(V(points->x[k]), V(*xmin), V(*xmax), columns));
    const std::int64_t r = as_i64(orv_quadrat_cell(V(points->y[k]), V(*ymin), V(*ymax), rows));
    // With 4 columns, row 1 and column 2 give cell 1 * 4 + 2 = 6.
    recount[static_cast<std::size_t>(r) * *nx + static_cast<std::size_t>(c)] += 1;
  }
  // Exact equality is right for doubles here, since whole counts of this size are represented
  // exactly. One point in another cell is enough to drop the figure.
  if (recount != *counts) return std::nullopt;

  // The grid spans exactly the extent of the points, so two corners frame everything drawn.
  const double bounds_x[] = {*xmin, *xmax}, bounds_y[] = {*ymin, *ymax};
  std::optional<PlotFrame> frame = mfig_map_frame(bounds_x, bounds_y);
  if (!frame) return std::nullopt;
  // At least 1, so the shade below never divides by zero.
  const double cmax = std::max(1.0, *std::max_element(counts->begin(), counts->end()));
  for (std::size_t r = 0; r < *ny; ++r)
    for (std::size_t c = 0; c < *nx; ++c) {
      const double k = (*counts)[r * *nx + c];
      const double xc = *xmin + static_cast<double>(c) * cw, yr = *ymin + static_cast<double>(r) * ch;
      // The shade runs from 0.08 for an empty cell to 0.48 for the fullest: a count of 3 where the
      // largest is 6 gives 0.28.
      mfig_heat_cells(*frame, xc, yr, xc + cw, yr + ch, 0.4 * k / cmax + 0.08, false);
      mfig_text_at(*frame, xc + cw / 2, yr + ch / 2, 0, 5, "middle", fig_on_shade(k_bold_text), mfig_num6(k));
    }
  // The bound is inclusive because nx columns have nx + 1 edges; the rows below do the same.
  for (std::size_t c = 0; c <= *nx; ++c) {
    const double x = *xmin + static_cast<double>(c) * cw;
    const MfigPoint line[] = {{x, *ymin}, {x, *ymax}};
    mfig_frame_line(*frame, line, 3, "");
  }
  for (std::size_t r = 0; r <= *ny; ++r) {
    const double y = *ymin + static_cast<double>(r) * ch;
    const MfigPoint line[] = {{*xmin, y}, {*xmax, y}};
    mfig_frame_line(*frame, line, 3, "");
  }
  const std::string n = std::to_string(points->x.size());
  mfig_frame_dots(*frame, mfig_points_from_xy(points->x, points->y), 0, n + " points");
  const std::string body = mfig_frame_finish(std::move(*frame), "x", "y", "");

  const auto chi2 = engine_answer_number(*ctx.answer, "chi2");
  const auto df = engine_answer_number(*ctx.answer, "df");
  const auto p = engine_answer_number(*ctx.answer, "p_value");
  const auto vmr = engine_answer_number(*ctx.answer, "vmr");
  if (!chi2 || !df || !p || !vmr) return std::nullopt;
  const std::string caption =
      "The " + n + " points in a " + std::to_string(*nx) + " × " + std::to_string(*ny) +
      " grid of quadrats over their extent, each quadrat labelled with the count the model returns (row by row from "
      "the bottom left: " + mfig_number_join(*counts) + "). χ² = " + mfig_num6(*chi2) + " on " + mfig_num6(*df) +
      " degrees of freedom, p = " + mfig_num6(*p) + "; variance-to-mean ratio " + mfig_num6(*vmr) + " (" +
      (*vmr < 1 ? "below 1: more even than random" : "above 1: more clustered than random") + ").";
  return figkit_model_figure(ctx, "map", "Quadrat counts of a point pattern", caption, body, k_canvas_height);
}

}  // namespace telvar::model
