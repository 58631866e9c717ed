// Surfaces over the study area: the density or interpolated value the model returns at every cell
// centre (one solve per cell), and the trend polynomial it fitted, evaluated here once a refit shows that
// the coefficients reproduce themselves.
#include "point_pattern_figures.h"

#include <cmath>
#include <string>
#include <vector>

#include "drawings/fits.h"
#include "drawings/grids.h"
#include "drawings/plot_frame.h"
#include "drawings/point_marks.h"
#include "drawings/points.h"
#include "figures/plot_kit.h"
#include "figures/values.h"
#include "solve/explain.h"
#include "solve/figure_context.h"

namespace telvar::model {

std::optional<Figure> mfig_density_surface(FigureContext& ctx, std::string_view output, std::string_view title) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  if (!points) return std::nullopt;
  const auto px = engine_si_find(ctx.answer->si, "px"), py = engine_si_find(ctx.answer->si, "py");
  const auto value = engine_answer_number(*ctx.answer, output);
  if (!px || !py || !value) return std::nullopt;
  const auto bandwidth = engine_si_find(ctx.answer->si, "bandwidth");
  const std::optional<std::vector<double>> z = engine_ctx_input_vector(ctx, "z");

  // What the caption needs is checked before the cells are spent on it.
  std::string description;
  const std::size_t n = points->x.size();
  if (output == "density") {
    if (!bandwidth) return std::nullopt;
    description = "Kernel density of " + std::to_string(n) + " events (x = " + mfig_number_list_text(points->x) +
                  ", y = " + mfig_number_list_text(points->y) + ") with a " +
                  engine_ctx_input_text(ctx, "kernel").value_or("") + " kernel of bandwidth " + mfig_num6(*bandwidth);
  } else {
    const auto power = engine_si_find(ctx.answer->si, "power");
    if (!power || !z) return std::nullopt;
    description = "Inverse-distance-weighted surface (power " + mfig_num6(*power) + ") from " + std::to_string(n) +
                  " samples z = " + mfig_number_list_text(*z) + " at x = " + mfig_number_list_text(points->x) +
                  ", y = " + mfig_number_list_text(points->y);
  }

  // The grid reaches a bandwidth beyond the outermost sample or the stated point, then 5 % more.
  const SurfaceExtent e = mfig_surface_extent(points->x, points->y, MfigPoint{*px, *py}, bandwidth.value_or(0.0), 0.05);
  const std::vector<double> xc = mfig_cell_centres(e.x_low, e.x_high, 18), yc = mfig_cell_centres(e.y_low, e.y_high, 18);
  GridValues grid;
  const std::string_view outputs[] = {output};
  const std::size_t present = mfig_surface_cells(ctx, xc, yc, outputs, std::span(&grid, 1));
  if (present < 20) return std::nullopt;

  // Only samples with a value of their own are labelled (a kernel density has none).
  const std::span<const double> labels = z && z->size() == n ? std::span<const double>(*z) : std::span<const double>();
  const SurfacePanel panel{e.x_low, e.x_high, e.y_low, e.y_high, xc, yc, &grid, points->x, points->y, labels,
                           *px,     *py,      output,  *value, {}};
  const std::optional<std::string> body = mfig_kriging_panel(panel);
  if (!body) return std::nullopt;

  const auto [lo, hi] = mfig_grid_range(grid);
  const std::string caption = description + ": each of the " + std::to_string(present) +
                              " cells is shaded by the " + std::string(output) +
                              " the model returns at its centre (" +
                              fig_shade_range_text(lo, hi) +
                              "). Marked: (" + explain_given_number_text(*px, 6) + ", " +
                              explain_given_number_text(*py, 6) + "), " + std::string(output) + " " +
                              fig_answer_number_text(*value) + ".";
  return figkit_model_figure(ctx, "map", title, caption, *body, k_canvas_height);
}

std::optional<Figure> mfig_kernel_density_surface(FigureContext& ctx) {
  return mfig_density_surface(ctx, "density", "Kernel density surface of the events");
}

std::optional<Figure> mfig_idw_surface(FigureContext& ctx) {
  return mfig_density_surface(ctx, "estimate", "Inverse-distance-weighted surface");
}

std::optional<Figure> mfig_trend_surface(FigureContext& ctx) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  const std::optional<std::vector<double>> z = engine_ctx_input_vector(ctx, "z");
  const std::optional<std::vector<double>> c = figkit_value_numbers(ctx.answer->values, "coefficients");
  const std::optional<double> r2 = engine_answer_number(*ctx.answer, "r_squared");
  if (!points || !z || !c || !r2 || (c->size() != 3 && c->size() != 6)) return std::nullopt;

  // The surface's own values at the samples must give the same coefficients back.
  std::vector<double> fitted;
  for (std::size_t i = 0; i < points->x.size(); ++i) fitted.push_back(*mfig_trend_value(*c, points->x[i], points->y[i]));
  const NamedInput refit[] = {{"z", mfig_floats_to_json(fitted)}};
  const std::optional<Answer> again = engine_resolve_with(ctx, refit);
  if (!again) return std::nullopt;
  const std::optional<std::vector<double>> c2 = figkit_value_numbers(again->values, "coefficients");
  if (!c2 || c2->size() != c->size()) return std::nullopt;
  for (std::size_t i = 0; i < c->size(); ++i)
    if (!mfig_refit_agrees((*c)[i], (*c2)[i])) return std::nullopt;

  const SurfaceExtent e = mfig_surface_extent(points->x, points->y, std::nullopt, 0.0, 0.1);
  const std::vector<double> xc = mfig_cell_centres(e.x_low, e.x_high), yc = mfig_cell_centres(e.y_low, e.y_high);
  const GridValues grid = mfig_trend_grid(xc, yc, *c);
  // A surface that passes the largest double somewhere on the grid has no shade to give there.
  for (const std::vector<std::optional<double>>& row : grid)
    for (const std::optional<double>& v : row)
      if (!v || !std::isfinite(*v)) return std::nullopt;
  const SurfacePanel panel{e.x_low, e.x_high, e.y_low, e.y_high, xc, yc, &grid, points->x, points->y, *z,
                           0,       0,        "fitted z", std::nullopt, {}};
  const std::optional<std::string> body = mfig_kriging_panel(panel);
  if (!body) return std::nullopt;

  // The coefficients as the answer writes them: a tiny one times a huge coordinate is no 0.
  // A negative one is taken away ("− 0.3·y"), never added as "+ -0.3·y".
  const std::string_view terms[] = {"", "·x", "·y", "·x²", "·x·y", "·y²"};
  std::string equation = "z = " + fig_answer_number_text((*c)[0]);
  for (std::size_t k = 1; k < c->size(); ++k)
    equation += std::string(std::signbit((*c)[k]) ? " − " : " + ") + fig_answer_number_text(std::fabs((*c)[k])) +
                std::string(terms[k]);
  const std::string caption = "A trend surface fitted to " + std::to_string(points->x.size()) + " samples (z = " +
                              mfig_number_list_text(*z) + " at the drawn points): the shading is " + equation +
                              " with the coefficients the model returns (evaluated on a grid; refitting the model "
                              "to the surface's own values gives the same coefficients); " +
                              mfig_r_squared_text(*r2) + ".";
  return figkit_model_figure(ctx, "map", "Trend surface through the samples", caption, *body, k_canvas_height);
}

}  // namespace telvar::model
