// The D8 figures of a raster: the returned direction codes as arrows on the shaded elevations, the
// returned accumulations joined along re-solved directions, and both grids side by side.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "drawings/grids.h"
#include "drawings/plot_frame.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "solve/figure_context.h"
#include "terrain_figures.h"

namespace telvar::model {

std::optional<D8Step> mfig_d8_step(double code) {
  std::int64_t n = 0;  // NaN reads as 0
  if (code >= 9.2e18)
    n = std::numeric_limits<std::int64_t>::max();
  else if (code <= -9.2e18)
    n = std::numeric_limits<std::int64_t>::min();
  else if (!std::isnan(code))
    n = static_cast<std::int64_t>(code);
  if (n <= 0 || n >= 256 || !std::has_single_bit(static_cast<std::uint64_t>(n))) return std::nullopt;
  static constexpr D8Step k_steps[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  return k_steps[std::countr_zero(static_cast<std::uint64_t>(n))];
}

namespace {

// The smaller quotient, the other one when one of them is NaN.
double smaller(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}

}  // namespace

FlowGridLayout mfig_flow_grid_layout(std::size_t rows, std::size_t cols) {
  // 300 px of height, or more where cells would be too small for a value over its arrow (up to 40 px,
  // as far as the width allows).
  const double across = 440.0 / static_cast<double>(cols);
  const double down = std::max(300.0 / static_cast<double>(rows), std::min(40.0, 440.0 / static_cast<double>(rows)));
  const double c = std::min(smaller(across, down), 80.0);
  return {c, (k_canvas_width - static_cast<double>(cols) * c) / 2};
}

namespace {

bool same_shape(const Grid& a, const Grid& b) { return a.size() == b.size() && a.front().size() == b.front().size(); }

// The rows of a matrix as 6-digit texts joined by blanks, the rows by "; ".
std::string codes_text(const Grid& grid) {
  std::string text;
  for (std::size_t r = 0; r < grid.size(); ++r) {
    if (r > 0) text += "; ";
    for (std::size_t k = 0; k < grid[r].size(); ++k) {
      if (k > 0) text += ' ';
      text += mfig_num6(grid[r][k]);
    }
  }
  return text;
}

}  // namespace

std::optional<Figure> mfig_d8_flow_direction(FigureContext& ctx) {
  const std::optional<Grid> dem = mfig_input_dem(ctx);
  if (!dem) return std::nullopt;
  const std::optional<Grid> direction = mfig_json_matrix(ctx.answer->values, "direction");
  if (!direction || !same_shape(*direction, *dem)) return std::nullopt;
  const std::size_t rows = dem->size(), cols = dem->front().size();
  const auto [c, x0] = mfig_flow_grid_layout(rows, cols);
  FigCanvas canvas{"", k_canvas_width, static_cast<double>(rows) * c + 80};

  const MfigHeatmapTexts written = mfig_matrix_heatmap(canvas, x0, 40, c, *dem, "", true, {}, 0, true);
  std::size_t outlets = 0;
  for (std::size_t r = 0; r < direction->size(); ++r) {
    for (std::size_t k = 0; k < direction->front().size(); ++k) {
      const double cx = x0 + (static_cast<double>(k) + 0.5) * c, cy = 40 + (static_cast<double>(r) + 0.5) * c;
      if (const std::optional<D8Step> s = mfig_d8_step((*direction)[r][k])) {
        // Set 0.08 c below the centre, clear of the value in the corner; in a cell too small for that,
        // shorter and under the value's row.
        std::array<double, 4> arrow{cx - 0.22 * s->dx * c, cy + 0.08 * c - 0.22 * s->dy * c, cx + 0.32 * s->dx * c,
                                    cy + 0.08 * c + 0.32 * s->dy * c};
        const double top = 40 + static_cast<double>(r) * c, left = x0 + static_cast<double>(k) * c;
        const double value_right =
            left + 5 + fig_class_text_width(written.texts[r][k], k_legend_text);
        if (fig_segment_crosses(arrow, left + 3, top + 3, value_right + 2, top + 19)) {
          const double mid = (top + 20 + top + c - 2) / 2, reach = std::max((top + c - 2 - (top + 20)) / 2 - 1, 3.0);
          arrow = {cx - reach * s->dx, mid - reach * s->dy, cx + reach * s->dx, mid + reach * s->dy};
        }
        mfig_pixel_arrow(canvas.body, arrow[0], arrow[1], arrow[2], arrow[3], MfigArrowRole::answer);
      } else {
        ++outlets;
        fig_fragment(canvas.body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"6\"/>", {cx, cy + 0.25 * c},
                     {k_marker_class});
      }
    }
  }
  const std::string offset = written.offset == 0 ? std::string() : "elevation " + mfig_offset_note(written.offset) + " m";
  figkit_text_in_bounds(canvas, 16, 22, "start", k_bold_text, "flow direction (steepest descent), north at the top");
  if (!offset.empty()) figkit_text_in_bounds(canvas, 16, canvas.height - 12, "start", k_legend_text, offset);
  if (outlets > 0)
    figkit_text_in_bounds(canvas, k_plot_frame.right, canvas.height - 12, "end", k_value_text,
                          "outlet (code 0): " + std::to_string(outlets));

  const std::optional<double> cell_size = engine_si_find(ctx.answer->si, "cell_size");
  if (!cell_size) return std::nullopt;
  const std::string caption =
      "The " + std::to_string(rows) + " × " + std::to_string(cols) + " elevation grid (cell size " +
      mfig_measure6(*cell_size) +
      " m; shading and printed values: elevation" + (offset.empty() ? "" : " (printed " + offset + ")") +
      ", north at the top) with an arrow in each cell for the D8 direction "
      "the model returns (codes 1 = east, 2 = south-east, 4 = south, 8 = south-west, 16 = west, 32 = north-west, "
      "64 = north, 128 = north-east): " +
      codes_text(*direction) + "." + mfig_hidden_note(written.hidden, "elevations");
  return figkit_model_figure(ctx, "flow", "D8 flow directions on an elevation grid", caption, canvas.body,
                             canvas.height);
}

std::optional<Figure> mfig_d8_flow_accumulation(FigureContext& ctx) {
  const std::optional<Grid> dem = mfig_input_dem(ctx);
  if (!dem) return std::nullopt;
  const std::optional<Grid> accumulation = mfig_json_matrix(ctx.answer->values, "accumulation");
  if (!accumulation) return std::nullopt;
  const std::optional<Grid> direction = mfig_d8_direction_rerun(ctx, *dem);
  if (!direction || !same_shape(*accumulation, *dem)) return std::nullopt;
  const std::size_t rows = dem->size(), cols = dem->front().size();

  double m = 1;
  for (const std::vector<double>& row : *accumulation)
    for (const double a : row)
      if (!std::isnan(a)) m = std::max(m, a);
  const auto [c, x0] = mfig_flow_grid_layout(rows, cols);
  FigCanvas canvas{"", k_canvas_width, static_cast<double>(rows) * c + 70};
  auto corner_x = [&](std::size_t k) { return x0 + static_cast<double>(k) * c; };
  auto corner_y = [&](std::size_t r) { return 40 + static_cast<double>(r) * c; };

  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t k = 0; k < cols; ++k)
      fig_fragment(canvas.body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
                   {corner_x(k), corner_y(r), c - 1, c - 1}, {k_frame_class});
  std::vector<std::pair<std::array<double, 4>, double>> streams;  // each line and half its width
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t k = 0; k < cols; ++k) {
      const std::optional<D8Step> s = mfig_d8_step((*direction)[r][k]);
      if (!s) continue;
      const std::ptrdiff_t nr = static_cast<std::ptrdiff_t>(r) + s->dy, nk = static_cast<std::ptrdiff_t>(k) + s->dx;
      if (nr < 0 || nk < 0 || nr >= static_cast<std::ptrdiff_t>(rows) || nk >= static_cast<std::ptrdiff_t>(cols))
        continue;
      const double w = std::sqrt((*accumulation)[r][k] / m) * 9 + 1.5;
      const std::array<double, 4> line{corner_x(k) + c / 2, corner_y(r) + c / 2,
                                       corner_x(static_cast<std::size_t>(nk)) + c / 2,
                                       corner_y(static_cast<std::size_t>(nr)) + c / 2};
      fig_fragment(canvas.body, "<path class=\"{c}\" style=\"stroke-width:{}\" d=\"M{},{} L{},{}\"/>",
                   {w, line[0], line[1], line[2], line[3]}, {k_line_colours.accent(2)});
      streams.emplace_back(line, w / 2);
    }
  }
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t k = 0; k < cols; ++k) {
      figkit_key_dot(canvas.body, corner_x(k) + c / 2, corner_y(r) + c / 2);
      // In the first corner of the cell that no stream line crosses, the upper left when all are crossed.
      const std::string count = mfig_num6((*accumulation)[r][k]);
      const double w = fig_text_width(count, k_value_font);
      const double left = corner_x(k) + 5, right = corner_x(k) + c - 6, top = corner_y(r) + 15, bottom = corner_y(r) + c - 7;
      const MfigPlace corners[] = {{left, top, "start"}, {right, top, "end"}, {left, bottom, "start"}, {right, bottom, "end"}};
      MfigPlace at = corners[0];
      for (const MfigPlace& corner : corners) {
        const double x0 = corner.anchor == "end" ? corner.x - w : corner.x, y0 = corner.y - 10;
        if (std::none_of(streams.begin(), streams.end(), [&](const auto& s) {
              return fig_segment_crosses(s.first, x0 - s.second, y0 - s.second, x0 + w + s.second, corner.y + 3 + s.second);
            })) {
          at = corner;
          break;
        }
      }
      // On a plate in the card's colour: a stream line may still pass under it, and no line strikes the
      // count through.
      const double plate_left = at.anchor == "end" ? at.x - w : at.x;
      figkit_value_plate(canvas.body, {plate_left - 2, at.y - 11, plate_left + w + 2, at.y + 3});
      figkit_text_in_bounds(canvas, at.x, at.y, at.anchor, k_value_text, count);
    }
  }
  figkit_text_in_bounds(canvas, 16, 22, "start", k_bold_text,
                        "cells draining through each cell; the outlet collects " + mfig_num6(m));
  const std::string caption =
      "Flow accumulation on the stated elevation grid: each cell shows the number of cells draining through it "
      "(itself included) returned by the model, and a stream line to its downstream neighbour (direction from the "
      "model's D8 capability) whose width grows with that number; the largest, " +
      mfig_num6(m) + ", is the outlet.";
  return figkit_model_figure(ctx, "flow", "Flow accumulation as a stream network", caption, canvas.body, canvas.height);
}

namespace {

// Where the elevation and accumulation panels stand: side by side, or one above the other.
struct HeatmapPanels {
  bool stacked = false;
  double cell = 0.0;
  double dem_x = 0.0, dem_y = 0.0;
  double accumulation_x = 0.0, accumulation_y = 0.0;
  double height = 0.0;
};

constexpr double k_panels_top = 60;  // under the headline
// Below this a cell cannot hold its value: shades alone do not tell 40 from 45 m, nor 3 cells from 4.
constexpr double k_least_value_cell = 26;
constexpr double k_largest_cell = 56;

// Side by side; one above the other where cells side by side are too small to hold their values and
// cells twice as wide do.
HeatmapPanels heatmap_panels(double rows, double cols) {
  HeatmapPanels p;
  p.cell = std::min({220 / cols, 280 / rows, k_largest_cell});
  const double stacked_cell = std::min({440 / cols, 300 / rows, k_largest_cell});
  p.dem_y = p.accumulation_y = k_panels_top;
  if (p.cell < k_least_value_cell && stacked_cell >= k_least_value_cell) {
    p.stacked = true;
    p.cell = stacked_cell;
    p.dem_x = p.accumulation_x = (k_canvas_width - cols * p.cell) / 2;
    p.accumulation_y = k_panels_top + rows * p.cell + 40;  // room for the lower panel's title
    p.height = p.accumulation_y + rows * p.cell + 20;
    return p;
  }
  p.dem_x = 20;
  p.accumulation_x = 500 - cols * p.cell;
  p.height = rows * p.cell + 80;
  return p;
}

}  // namespace

std::optional<Figure> mfig_flow_accumulation_heatmap(FigureContext& ctx) {
  const std::optional<Grid> dem = mfig_input_dem(ctx);
  const std::optional<Grid> accumulation = mfig_json_matrix(ctx.answer->values, "accumulation");
  if (!dem || !accumulation || !same_shape(*dem, *accumulation)) return std::nullopt;
  const HeatmapPanels panels =
      heatmap_panels(static_cast<double>(dem->size()), static_cast<double>(dem->front().size()));
  FigCanvas canvas{"", k_canvas_width, panels.height};
  // The heat map's label says any round number its values are written less; the caption says it again.
  const MfigHeatmapTexts written = mfig_matrix_heatmap(canvas, panels.dem_x, panels.dem_y, panels.cell, *dem,
                                                       "elevation (m)", false, {}, 0, true);
  const std::string offset = written.offset == 0 ? std::string() : ", " + mfig_offset_note(written.offset);
  const MfigHeatmapTexts counted =
      mfig_matrix_heatmap(canvas, panels.accumulation_x, panels.accumulation_y, panels.cell, *accumulation,
                          "flow accumulation (cells)", false, {}, 0, true);

  const std::optional<double> largest = engine_answer_number(*ctx.answer, "max_accumulation");
  if (!largest) return std::nullopt;
  figkit_text_in_bounds(canvas, 16, 22, "start", k_bold_text, "maximum " + mfig_num6(*largest) + " at the outlet");
  const std::optional<double> cell_size = engine_si_find(ctx.answer->si, "cell_size");
  if (!cell_size) return std::nullopt;
  // A grid with no finite value (every cell a gap) has no range to state.
  const auto range = [](const Grid& grid) {
    std::vector<double> all;
    for (const std::vector<double>& row : grid) all.insert(all.end(), row.begin(), row.end());
    const std::optional<std::pair<double, double>> ends = mfig_finite_range(all);
    return ends ? mfig_num6(ends->first) + " to " + mfig_num6(ends->second) : std::string("no values");
  };
  const std::string caption =
      "A " + std::to_string(dem->size()) + " × " + std::to_string(dem->front().size()) +
      " elevation grid (" + (panels.stacked ? "top" : "left") + ", metres" + offset + ", cell size " + mfig_measure6(*cell_size) +
      " m) and the D8 flow accumulation the model computes from it (" + (panels.stacked ? "below" : "right") +
      "): each cell shows how many cells drain "
      "through it, itself included; the maximum, " +
      mfig_num6(*largest) + ", is the outlet. Each panel is shaded over its own range, faintest at its smallest "
      "value and strongest at its largest: elevation " + range(*dem) + " m, accumulation " + range(*accumulation) +
      " cells." + mfig_hidden_note(written.hidden, "elevations") + mfig_hidden_note(counted.hidden, "counts");
  return figkit_model_figure(ctx, "heatmap", "Elevation grid and its flow accumulation", caption, canvas.body,
                             canvas.height);
}

}  // namespace telvar::model
