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

namespace {

// Beside the stated outlet, the cells of next largest accumulation: this many of them.
constexpr std::size_t k_other_outlets = 2;
constexpr double k_grid_top = 40;        // under the headline
constexpr double k_grids_height = 240;   // the most a panel's grid takes
constexpr double k_largest_cell = 56;
constexpr double k_panel_margin = 10;    // either side of the row of panels
// Each panel's texts within the panel with four blanks' width to spare (less reads as one line with the
// neighbour's), on as many lines as they need.
constexpr double k_text_spare = 32;
constexpr double k_line_pitch = 16;
constexpr std::string_view k_inside_opacity = "0.45", k_outside_opacity = "0.05";

// The stated outlet's panel, then those of the cells of next largest accumulation, each a re-solve of the
// model at that cell (one refused or over the limit is left out). Nothing when a mask or a solve the
// figure rests on is missing.
std::optional<std::vector<WatershedOutlet>> read_outlets(FigureContext& ctx, const Grid& dem, std::size_t row,
                                                         std::size_t col) {
  const std::string_view names[] = {"cell_size"};
  const NamedOverride overrides[] = {{"dem", mfig_matrix_to_json(dem)}};
  const std::optional<Answer> flow =
      engine_resolve_inputs(ctx, "orv_d8_flow_accumulation", mfig_rerun_inputs(ctx, names, overrides));
  if (!flow) return std::nullopt;
  const std::optional<Grid> accumulation = mfig_json_matrix(flow->values, "accumulation");
  if (!accumulation) return std::nullopt;
  std::vector<GridCell> candidates = mfig_outlet_candidates(*accumulation, dem.front().size(), row, col);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const GridCell& a, const GridCell& b) { return a.value > b.value; });

  std::vector<WatershedOutlet> outlets;
  std::optional<WatershedOutlet> first = outlet_of(*ctx.answer, row, col);
  if (!first) return std::nullopt;
  outlets.push_back(std::move(*first));
  for (std::size_t i = 0; i < std::min(candidates.size(), k_other_outlets); ++i) {
    const GridCell& cand = candidates[i];
    const NamedInput at[] = {{"row", InputValue::integer(static_cast<std::int64_t>(cand.row))},
                             {"col", InputValue::integer(static_cast<std::int64_t>(cand.column))}};
    const std::optional<Answer> answer = engine_resolve_with(ctx, at);
    if (!answer) continue;
    std::optional<WatershedOutlet> next = outlet_of(*answer, cand.row, cand.column);
    if (!next) return std::nullopt;
    outlets.push_back(std::move(*next));
  }
  return outlets;
}

// The panels side by side: their width, the cell's size and each panel's texts broken into lines once,
// the longest setting the canvas's height.
struct PanelLayout {
  double panel = 0.0, cell = 0.0;
  std::vector<std::vector<std::string>> places, sizes;
  double size_top = 0.0;  // from the grid's bottom to the sizes' first line
  double height = 0.0;
};

PanelLayout lay_out_panels(std::span<const WatershedOutlet> outlets, std::size_t rows, std::size_t cols) {
  PanelLayout l;
  l.panel = (k_canvas_width - 2 * k_panel_margin) / static_cast<double>(outlets.size());
  double c = (l.panel - 2 * k_panel_margin) / static_cast<double>(cols);
  const double by_rows = k_grids_height / static_cast<double>(rows);
  if (std::isnan(c) || by_rows < c) c = by_rows;
  l.cell = std::min(c, k_largest_cell);
  const double text_room = l.panel - k_text_spare;
  std::size_t place_lines = 1, size_lines = 1;
  for (const WatershedOutlet& o : outlets) {
    l.places.push_back(figkit_centred_break(text_room, k_bold_text,
                                            "row " + std::to_string(o.row) + ", col " + std::to_string(o.column)));
    l.sizes.push_back(figkit_centred_break(text_room, k_value_text,
                                           mfig_cells_text(o.cells) + ", " + mfig_measure6(o.area) + " m²"));
    place_lines = std::max(place_lines, l.places.back().size());
    size_lines = std::max(size_lines, l.sizes.back().size());
  }
  l.size_top = 60 + k_line_pitch * static_cast<double>(place_lines) + 2;
  l.height = static_cast<double>(rows) * l.cell + l.size_top + k_line_pitch * static_cast<double>(size_lines) + 6;
  return l;
}

// One panel: the mask shaded, a D8 arrow in each cell, the outlet's dot, its place and size under the grid.
void draw_panel(FigCanvas& canvas, const PanelLayout& l, std::size_t k, const WatershedOutlet& o,
                const Grid& direction) {
  const std::size_t rows = o.mask.size(), cols = o.mask.front().size();
  const double c = l.cell, grid_w = static_cast<double>(cols) * c;
  const double px = static_cast<double>(k) * l.panel + k_panel_margin + (l.panel - grid_w) / 2;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t q = 0; q < cols; ++q) {
      const double x = px + static_cast<double>(q) * c, y = k_grid_top + static_cast<double>(r) * c;
      const bool inside = o.mask[r][q] != 0;  // NaN counts as inside
      fig_fragment(canvas.body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill-opacity=\"",
                   {x, y, c - 1, c - 1}, {inside ? k_heat_positive_class : k_heat_negative_class});
      canvas.body += inside ? k_inside_opacity : k_outside_opacity;
      fig_fragment(canvas.body, "\"/><rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
                   {x, y, c - 1, c - 1}, {k_frame_class});
      if (const std::optional<D8Step> s = mfig_d8_step(direction[r][q])) {
        const double cx = x + c / 2, cy = y + c / 2;
        mfig_pixel_arrow(canvas.body, cx - 0.25 * s->dx * c, cy - 0.25 * s->dy * c, cx + 0.3 * s->dx * c,
                         cy + 0.3 * s->dy * c, MfigArrowRole::around);
      }
    }
  }
  fig_fragment(canvas.body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"6\"/>",
               {px + (static_cast<double>(o.column) + 0.5) * c, k_grid_top + (static_cast<double>(o.row) + 0.5) * c},
               {k_marker_class});
  const double mid = px + grid_w / 2, bottom = static_cast<double>(rows) * c;
  figkit_write_centred_lines(canvas, mid, bottom + 60, k_bold_text, l.places[k]);
  figkit_write_centred_lines(canvas, mid, bottom + l.size_top, k_value_text, l.sizes[k]);
}

}  // namespace

std::optional<Figure> mfig_watershed_delineation(FigureContext& ctx) {
  // Read: the grid, the stated outlet, the directions and the outlets' masks.
  const std::optional<Grid> dem = mfig_input_dem(ctx);
  if (!dem) return std::nullopt;
  const std::optional<std::size_t> row = stated_index(ctx, "row");
  const std::optional<std::size_t> col = stated_index(ctx, "col");
  if (!row || !col) return std::nullopt;
  const std::optional<Grid> direction = mfig_d8_direction_rerun(ctx, *dem);
  if (!direction) return std::nullopt;
  const std::optional<std::vector<WatershedOutlet>> outlets = read_outlets(ctx, *dem, *row, *col);
  if (!outlets) return std::nullopt;
  const std::size_t rows = dem->size(), cols = dem->front().size();
  for (const WatershedOutlet& o : *outlets)
    if (o.mask.size() != rows || o.mask.front().size() != cols) return std::nullopt;

  // Lay out, then draw each panel.
  const PanelLayout layout = lay_out_panels(*outlets, rows, cols);
  FigCanvas canvas{"", k_canvas_width, layout.height};
  for (std::size_t k = 0; k < outlets->size(); ++k) draw_panel(canvas, layout, k, (*outlets)[k], *direction);
  figkit_text_in_bounds(canvas, 16, 22, "start", k_legend_text,
                        "the outlet (dot) and the cells draining to it, D8 arrows");

  const std::optional<double> cell_size = engine_si_find(ctx.answer->si, "cell_size");
  if (!cell_size) return std::nullopt;
  const std::string caption =
      "Watersheds on the stated elevation grid (cell size " + mfig_measure6(*cell_size) + " m) for " +
      std::to_string(outlets->size()) +
      " outlets (dot): the cells of the mask the model returns are shaded, the arrows are the D8 directions from its "
      "flow-direction capability. Rows and columns count from 0 at the top left. " +
      fig_join(mfig_watershed_texts(*outlets), "; ") +
      "; the first is the requested outlet, the others the cells of next largest accumulation.";
  return figkit_model_figure(ctx, "mask", "Watersheds of three outlets", caption, canvas.body, canvas.height);
}

}  // namespace telvar::model
