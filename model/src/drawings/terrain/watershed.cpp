// Watersheds of the stated outlet and of the two cells of next largest accumulation, side by side on the
// raster; directions, accumulations and the further masks all come from solves of the model.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "drawings/frame_marks.h"
#include "drawings/grids.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "solve/figure_context.h"
#include "terrain_figures.h"

namespace telvar::model {

namespace {

// Truncated toward zero; negatives and NaN give 0, 2^64 and above the largest value.
std::size_t unsigned_of(double v) {
  if (!(v > 0)) return 0;
  if (v >= 18446744073709551616.0) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(v);
}

// The stated row or column: the SI value, else the request's number or integer.
std::optional<std::size_t> stated_index(const FigureContext& ctx, std::string_view name) {
  if (const std::optional<double> v = mfig_answer_number(ctx, name)) return unsigned_of(*v);
  return std::nullopt;
}

// The panel of one answer; nothing when its cells, area or mask is missing.
std::optional<WatershedOutlet> outlet_of(const Answer& answer, std::size_t row, std::size_t column) {
  const std::optional<double> cells = engine_answer_number(answer, "cells");
  const std::optional<double> area = engine_answer_number(answer, "area");
  std::optional<Grid> mask = mfig_json_matrix(answer.values, "mask");
  if (!cells || !area || !mask) return std::nullopt;
  return WatershedOutlet{row, column, *cells, *area, std::move(*mask)};
}

}  // namespace

std::optional<Figure> mfig_watershed_delineation(FigureContext& ctx) {
  const std::optional<Grid> dem = mfig_input_dem(ctx);
  if (!dem) return std::nullopt;
  const std::optional<std::size_t> row = stated_index(ctx, "row");
  const std::optional<std::size_t> col = stated_index(ctx, "col");
  if (!row || !col) return std::nullopt;
  const std::optional<Grid> direction = mfig_d8_direction_rerun(ctx, *dem);
  if (!direction) return std::nullopt;
  const std::string_view names[] = {"cell_size"};
  const NamedOverride overrides[] = {{"dem", mfig_matrix_to_json(*dem)}};
  const std::optional<Answer> flow =
      engine_resolve_inputs(ctx, "orv_d8_flow_accumulation", mfig_rerun_inputs(ctx, names, overrides));
  if (!flow) return std::nullopt;
  const std::optional<Grid> accumulation = mfig_json_matrix(flow->values, "accumulation");
  if (!accumulation) return std::nullopt;
  const std::size_t rows = dem->size(), cols = dem->front().size();
  std::vector<GridCell> candidates = mfig_outlet_candidates(*accumulation, cols, *row, *col);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const GridCell& a, const GridCell& b) { return a.value > b.value; });

  std::vector<WatershedOutlet> outlets;
  std::optional<WatershedOutlet> first = outlet_of(*ctx.answer, *row, *col);
  if (!first) return std::nullopt;
  outlets.push_back(std::move(*first));
  for (std::size_t i = 0; i < std::min<std::size_t>(candidates.size(), 2); ++i) {
    const GridCell& cand = candidates[i];
    const NamedInput at[] = {{"row", InputValue::integer(static_cast<std::int64_t>(cand.row))},
                             {"col", InputValue::integer(static_cast<std::int64_t>(cand.column))}};
    const std::optional<Answer> answer = engine_resolve_with(ctx, at);
    if (!answer) continue;  // refused or over the limit: one panel fewer
    std::optional<WatershedOutlet> next = outlet_of(*answer, cand.row, cand.column);
    if (!next) return std::nullopt;
    outlets.push_back(std::move(*next));
  }

  const double n = static_cast<double>(outlets.size());
  const double panel = 500 / n;
  double c = (panel - 20) / static_cast<double>(cols);
  const double by_rows = 240 / static_cast<double>(rows);
  if (std::isnan(c) || by_rows < c) c = by_rows;
  c = std::min(c, 56.0);
  for (const WatershedOutlet& o : outlets)
    if (o.mask.size() != rows || o.mask.front().size() != cols) return std::nullopt;
  // Each panel's texts within the panel with four blanks' width to spare (less reads as one line with the
  // neighbour's), on as many lines as they need; the canvas grows by the lines of the longest.
  const double text_room = panel - 32;
  // Each text broken into its lines once: the longest sets the canvas, then each is written.
  std::vector<std::vector<std::string>> places, sizes;
  std::size_t place_lines = 1, size_lines = 1;
  for (const WatershedOutlet& o : outlets) {
    places.push_back(figkit_centred_break(text_room, k_bold_text,
                                          "row " + std::to_string(o.row) + ", col " + std::to_string(o.column)));
    sizes.push_back(figkit_centred_break(text_room, k_value_text,
                                         mfig_num6(o.cells) + " cells, " + mfig_measure6(o.area) + " m²"));
    place_lines = std::max(place_lines, places.back().size());
    size_lines = std::max(size_lines, sizes.back().size());
  }
  const double size_top = 60 + 16 * static_cast<double>(place_lines) + 2;
  FigCanvas canvas{"", 520, static_cast<double>(rows) * c + size_top + 16 * static_cast<double>(size_lines) + 6};
  const double grid_w = static_cast<double>(cols) * c;

  for (std::size_t k = 0; k < outlets.size(); ++k) {
    const WatershedOutlet& o = outlets[k];
    const double px = static_cast<double>(k) * panel + 10 + (panel - grid_w) / 2;
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t q = 0; q < cols; ++q) {
        const double x = px + static_cast<double>(q) * c, y = 40 + static_cast<double>(r) * c;
        const bool inside = o.mask[r][q] != 0;  // NaN counts as inside
        fig_fragment(canvas.body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill-opacity=\"",
                     {x, y, c - 1, c - 1}, {inside ? k_heat_positive_class : k_heat_negative_class});
        canvas.body += inside ? "0.45" : "0.05";
        fig_fragment(canvas.body, "\"/><rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
                     {x, y, c - 1, c - 1}, {k_frame_class});
        if (const std::optional<D8Step> s = mfig_d8_step((*direction)[r][q])) {
          const double cx = x + c / 2, cy = y + c / 2;
          mfig_pixel_arrow(canvas.body, cx - 0.25 * s->dx * c, cy - 0.25 * s->dy * c, cx + 0.3 * s->dx * c,
                           cy + 0.3 * s->dy * c, MfigArrowRole::around);
        }
      }
    }
    fig_fragment(canvas.body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"6\"/>",
                 {px + (static_cast<double>(o.column) + 0.5) * c, 40 + (static_cast<double>(o.row) + 0.5) * c},
                 {k_marker_class});
    const double mid = px + grid_w / 2, bottom = static_cast<double>(rows) * c;
    figkit_write_centred_lines(canvas, mid, bottom + 60, k_bold_text, places[k]);
    figkit_write_centred_lines(canvas, mid, bottom + size_top, k_value_text, sizes[k]);
  }
  figkit_text_in_bounds(canvas, 16, 22, "start", k_legend_text,
                        "the outlet (dot) and the cells draining to it, D8 arrows");

  const std::optional<double> cell_size = engine_si_find(ctx.answer->si, "cell_size");
  if (!cell_size) return std::nullopt;
  const std::string caption =
      "Watersheds on the stated elevation grid (cell size " + mfig_measure6(*cell_size) + " m) for " +
      std::to_string(outlets.size()) +
      " outlets (dot): the cells of the mask the model returns are shaded, the arrows are the D8 directions from its "
      "flow-direction capability. Rows and columns count from 0 at the top left. " +
      fig_join(mfig_watershed_texts(outlets), "; ") +
      "; the first is the requested outlet, the others the cells of next largest accumulation.";
  return figkit_model_figure(ctx, "mask", "Watersheds of three outlets", caption, canvas.body, canvas.height);
}

}  // namespace telvar::model
