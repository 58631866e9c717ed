// The kriging estimate and its variance over the study area, each cell the model's own answer at the
// cell centre; a cell whose solve fails or is refused stays blank in both panels.
#include "geostatistics_figures.h"

#include <array>
#include <string>
#include <vector>

#include "figures/grids.h"
#include "figures/plot_frame.h"
#include "figures/points.h"
#include "solve/figure_context.h"

namespace telvar::model {

// Works in order of cost: the stated inputs and outputs are read first, then the grid of re-solves
// is run, then both panels are drawn and stacked. Any step that comes back empty ends the build
// with no figure.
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
  // 16 centres along each axis make 16 x 16 = 256 cells, and both panels share these centres.
  const std::vector<double> xc = mfig_cell_centres(e.x_low, e.x_high, 16), yc = mfig_cell_centres(e.y_low, e.y_high, 16);
  std::array<GridValues, 2> grids;
  const std::string_view outputs[] = {"estimate", "variance"};
  // One call fills both grids. The index k ties outputs, grids and values together (0 the
  // estimate, 1 the variance), so their orders must change together.
  const std::size_t present = mfig_surface_cells(ctx, xc, yc, outputs, grids);
  // 20 cells are enough to draw, 19 are not, though the re-solves have been spent by then.
  if (present < 20) return std::nullopt;

  std::vector<std::string> panels;
  const double values[] = {*estimate, *variance};
  for (std::size_t k = 0; k < 2; ++k) {
    // Filled by position, with many neighbouring doubles, so a swapped pair would still compile.
    // The panel points into grids, which must outlive it.
    const SurfacePanel panel{e.x_low, e.x_high, e.y_low, e.y_high, xc,         yc,       &grids[k],
                             points->x, points->y, *z,       *px,      *py,       outputs[k], values[k]};
    std::optional<std::string> body = mfig_kriging_panel(panel);
    // One panel that cannot be drawn drops the whole figure, since the caption describes both.
    if (!body) return std::nullopt;
    panels.push_back(std::move(*body));
  }
  // The estimate was pushed first, matching the caption's "top" and "bottom".
  const auto [body, height] = figkit_stack_panels(panels);

  const std::string caption =
      "Ordinary kriging from " + std::to_string(points->x.size()) + " samples z = " + mfig_number_list_text(*z) +
      " (" + engine_ctx_input_text(ctx, "model").value_or("") + " variogram, nugget " + mfig_num6(*nugget) +
      ", sill " + mfig_num6(*sill) + ", range " + mfig_num6(*range) +
      "): top, the estimate the model returns at each of " + std::to_string(present) +
      " cell centres; bottom, the kriging variance, smallest at the samples and largest away from them. Marked: (" +
      mfig_num6(*px) + ", " + mfig_num6(*py) + "), estimate " + mfig_num6(*estimate) + ", variance " +
      mfig_num6(*variance) + ".";
  return figkit_model_figure(ctx, "map", "Kriging estimate and its variance", caption, body, height);
}

}  // namespace telvar::model
