// The kriging estimate and its variance over the study area, each cell the model's own answer at the
// cell centre; a cell whose solve fails or is refused stays blank in both panels.
#include "geostatistics_figures.h"

#include <array>
#include <string>
#include <vector>

#include "capabilities/geostatistics/kriging.h"
#include "drawings/grids.h"
#include "drawings/plot_frame.h"
#include "drawings/points.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "figures/values.h"
#include "solve/bridge.h"
#include "solve/figure_context.h"

namespace telvar::model {

// What a re-solve at each centre returns, bit for bit, without building and eliminating the system 256
// times. Each cell still counts as one of the context's solves, so the map takes the share of the limit it
// always took. A cell the shared system cannot answer, or every cell when the inputs do not read, is
// re-solved on its own.
std::size_t mfig_kriging_cells(FigureContext& ctx, std::span<const double> xc, std::span<const double> yc,
                               std::array<GridValues, 2>& grids) {
  std::vector<double> px, py;
  for (const double x : xc)
    for (const double y : yc) {
      px.push_back(x);
      py.push_back(y);
    }
  std::vector<std::optional<std::array<double, 2>>> shared(px.size());
  std::vector<V> args;
  for (const std::string_view name : {"x", "y", "z", "model", "nugget", "sill", "range"})
    if (const std::optional<Coerced> input = engine_ctx_input(ctx, name)) args.emplace_back(py_value_from_input(*input));
  if (args.size() == 7 && ctx.solves < ctx.limit) {
    try {
      shared = orv_ordinary_kriging_surface(args[0], args[1], args[2], px, py, args[3], args[4], args[5], args[6]);
    } catch (const PyRaise&) {
      shared.assign(px.size(), std::nullopt);  // each cell then says for itself what the solve says
    }
  }

  std::size_t present = 0;
  for (GridValues& g : grids) g.assign(xc.size(), std::vector<std::optional<double>>(yc.size()));
  for (std::size_t i = 0; i < xc.size(); ++i)
    for (std::size_t j = 0; j < yc.size(); ++j) {
      const std::optional<std::array<double, 2>>& cell = shared[i * yc.size() + j];
      if (cell && ctx.solves < ctx.limit) {
        ++ctx.solves;
        grids[0][i][j] = (*cell)[0];
        grids[1][i][j] = (*cell)[1];
      } else if (const std::optional<Answer> answer = engine_resolve_numbers(ctx, {{"px", xc[i]}, {"py", yc[j]}})) {
        grids[0][i][j] = engine_answer_number(*answer, "estimate");
        grids[1][i][j] = engine_answer_number(*answer, "variance");
      }
      if (grids[0][i][j]) ++present;
    }
  return present;
}

std::optional<Figure> mfig_ordinary_kriging(FigureContext& ctx) {
  const std::optional<PointSet> points = mfig_input_points(ctx);
  if (!points) return std::nullopt;
  const auto px = engine_si_find(ctx.answer->si, "px"), py = engine_si_find(ctx.answer->si, "py");
  const auto estimate = engine_answer_number(*ctx.answer, "estimate");
  const auto variance = engine_answer_number(*ctx.answer, "variance");
  if (!px || !py || !estimate || !variance) return std::nullopt;
  // What the panels and the caption need is checked before the cells are spent on them.
  const std::optional<std::vector<double>> z = engine_ctx_input_vector(ctx, "z");
  const auto nugget = engine_si_find(ctx.answer->si, "nugget");
  const auto sill = engine_si_find(ctx.answer->si, "sill");
  const auto range = engine_si_find(ctx.answer->si, "range");
  if (!z || !nugget || !sill || !range) return std::nullopt;

  const SurfaceExtent e = mfig_surface_extent(points->x, points->y, MfigPoint{*px, *py}, 0.0, 0.05);
  const std::vector<double> xc = mfig_cell_centres(e.x_low, e.x_high, 16), yc = mfig_cell_centres(e.y_low, e.y_high, 16);
  std::array<GridValues, 2> grids;
  const std::string_view outputs[] = {"estimate", "variance"};
  const std::size_t present = mfig_kriging_cells(ctx, xc, yc, grids);
  if (present < 20) return std::nullopt;

  std::vector<std::string> panels;
  const double values[] = {*estimate, *variance};
  const std::string texts[] = {fig_answer_number_text(*estimate), fig_answer_number_text(*variance)};
  const std::string& room =
      fig_text_width(texts[1], k_mark_font) > fig_text_width(texts[0], k_mark_font) ? texts[1] : texts[0];
  for (std::size_t k = 0; k < 2; ++k) {
    const SurfacePanel panel{e.x_low, e.x_high, e.y_low, e.y_high, xc,         yc,       &grids[k],
                             points->x, points->y, *z,       *px,      *py,       outputs[k], values[k], room};
    std::optional<std::string> body = mfig_kriging_panel(panel);
    if (!body) return std::nullopt;
    panels.push_back(std::move(*body));
  }
  const auto [body, height] = figkit_stack_panels(panels);

  const std::string caption =
      "Ordinary kriging from " + std::to_string(points->x.size()) + " samples z = " + mfig_number_list_text(*z) +
      " (" + engine_ctx_input_text(ctx, "model").value_or("") + " variogram, nugget " + mfig_num6(*nugget) +
      ", sill " + mfig_num6(*sill) + ", range " + mfig_num6(*range) +
      "): top, the estimate the model returns at each of " + std::to_string(present) +
      " cell centres; bottom, the kriging variance, smallest at the samples and largest away from them. Marked: (" +
      mfig_num6(*px) + ", " + mfig_num6(*py) + "), estimate " + texts[0] + ", variance " + texts[1] + ".";
  return figkit_model_figure(ctx, "map", "Kriging estimate and its variance", caption, body, height);
}

}  // namespace telvar::model
