// Small grids in model figures: the stated elevation raster, a matrix read back from an answer, the
// shaded heat map of a grid with its values, an arrow between pixels, a filled shape on a plot frame,
// re-runs of a capability with some inputs replaced (D8 directions on a raster among them), and the
// caption texts built from grids and outputs.
//
// Helpers written elsewhere under other names are these: mfig_matrix_json is mfig_matrix_to_json,
// mfig_raise_points is mfig_points_shift_y, mfig_outlet_texts is
// mfig_watershed_texts, mfig_degree_text is mfig_fmt_num (plot_frame.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plot_frame.h"
#include "solve/answer.h"
#include "solve/pack.h"

namespace telvar {
struct FigureContext;
struct FigCanvas;
}

namespace telvar::model {

using Grid = std::vector<std::vector<double>>;

// The stated "dem": rectangular, at most 20 rows of at most 20 finite values.
std::optional<Grid> mfig_input_dem(const FigureContext& ctx);

// The first value of that name, a non-empty array: each item a row of its finite numbers (other items
// passed over; an item that is no array an empty row). Nothing unless row 0 is non-empty and every row
// as long.
std::optional<Grid> mfig_json_matrix(std::span<const AnswerValue> values, std::string_view name);

// Cells of side cell - 1 from (x0, y0) (cell_width - 1 wide when given), shaded kop-hp (kop-hn below 0)
// with opacity 0.06 + 0.55 |v| / (largest magnitude); values from cells of 26 px on (18 high when wider),
// in the corner or bold in the middle; the label centred above. A
// value in the middle that a line to be drawn over the cells (`keep_off`, pixel segments x1, y1, x2, y2)
// would strike moves within its cell below, above, right or left of the middle, the first of those the
// lines leave free. With `from_smallest` the shade spans the grid's own range instead, its smallest value
// faintest (0.06) and its largest strongest (0.61): for values that never come near 0 (elevations, counts
// of at least 1), whose shades from 0 would tell little apart and suggest an empty cell.
// Values are written with as many digits as keep different ones apart; where they are too wide for their
// cells and share their leading digits, less a round number (`offset`, which the figure must state). A
// cell whose value still does not fit stays blank and is counted in `hidden`.
struct MfigHeatmapTexts {
  std::vector<std::vector<std::string>> texts;  // as written; empty where none is
  double offset = 0;
  std::size_t hidden = 0;
};
MfigHeatmapTexts mfig_matrix_heatmap(FigCanvas& canvas, double x0, double y0, double cell, const Grid& grid,
                                     std::string_view label, bool corner_values,
                                     std::span<const std::array<double, 4>> keep_off = {}, double cell_width = 0,
                                     bool from_smallest = false);

// "values less 1,000,000" for a heat map's offset; empty for none.
std::string mfig_offset_note(double offset);
// " 81 elevations too wide for their cells are left blank." for a caption; empty when none is.
std::string mfig_hidden_note(std::size_t hidden, std::string_view what);

// The width of a cell of mfig_matrix_heatmap that holds each value of `grid` as it writes it, bold in its
// middle.
double mfig_matrix_cell_width_for(const Grid& grid);

// Rows [a[i], b[i]] for i from `from` up to `to`.
Grid mfig_pair_rows(std::span<const double> a, std::span<const double> b, std::size_t from, std::size_t to);

// "symbol = value" (6 digits) for each output with a finite value in the answer's SI list, in order.
std::vector<std::string> mfig_output_value_texts(std::span<const OutputSpec> outputs, const FigureContext& ctx);

// "symbol = value" (6 digits) for each input of the context's capability, in pack order, whose symbol has a
// finite value in the answer's SI list; none when the capability is not in the model.
std::vector<std::string> mfig_stated_input_texts(const FigureContext& ctx);

// The outputs of the answer that are finite JSON numbers, in the answer's order.
struct NamedNumber {
  std::string name;
  double value = 0.0;
};
std::vector<NamedNumber> mfig_numeric_outputs(std::span<const AnswerValue> values);
// "name = value" per output with `digits` significant digits, joined by ", ".
std::string mfig_named_numbers_text(std::span<const NamedNumber> numbers, unsigned digits);

// Every point moved up by dy.
std::vector<MfigPoint> mfig_points_shift_y(std::span<const MfigPoint> points, double dy);

// One shaded cell between the data corners (x0, y0) and (x1, y1): kop-hn when `negative`, else kop-hp;
// 0.4 px wider and higher than the corners' distance so neighbours overlap without a hairline; the opacity
// held to 0 .. 1. Nothing for a value that is not finite or a corner a logarithmic x axis cannot take.
void mfig_heat_cells(PlotFrame& frame, double x0, double y0, double x1, double y1, double opacity, bool negative);

// A filled closed shape and its outline through the drawable points (at least 3), with a legend entry.
void mfig_plot_shape(PlotFrame& frame, std::span<const MfigPoint> points, std::size_t slot, std::string_view label);

// What an arrow shows: the answer's own direction (the first series' colour), or the directions around it
// (the muted grey).
enum class MfigArrowRole : std::uint8_t { answer, around };

// A line from (x1, y1) to the base of a 7 px head whose tip is (x2, y2), line and head in the role's colour.
void mfig_pixel_arrow(std::string& body, double x1, double y1, double x2, double y2, MfigArrowRole role);

// A JSON array of rows for a re-solve, values that are not finite as null.
InputValue mfig_matrix_to_json(const Grid& grid);

struct NamedOverride {
  std::string_view name;
  InputValue value;
};
// The stated inputs of `names` (in that order, unstated ones left out), then each override replacing its
// name in place or appended.
std::vector<NamedInput> mfig_rerun_inputs(const FigureContext& ctx, std::span<const std::string_view> names,
                                          std::span<const NamedOverride> overrides);

// The D8 direction codes the model gives for this raster (one counted solve of orv_d8_flow_direction with
// the stated cell size); nothing unless the grid it returns has the raster's shape.
std::optional<Grid> mfig_d8_direction_rerun(FigureContext& ctx, const Grid& dem);

struct GridCell {
  std::size_t row = 0;
  std::size_t column = 0;
  double value = 0.0;
};
// Cells holding more than 1, except the outlet, rows from the top and columns from the left.
std::vector<GridCell> mfig_outlet_candidates(const Grid& accumulation, std::size_t columns, std::size_t outlet_row,
                                             std::size_t outlet_column);

struct WatershedOutlet {
  std::size_t row = 0;
  std::size_t column = 0;
  double cells = 0.0;
  double area = 0.0;  // m²
  Grid mask;
};
// "1 cell", "7 cells": a count of cells as it is read.
std::string mfig_cells_text(double cells);
// "row 2, column 3: 7 cells, 700 m^2" per outlet.
std::vector<std::string> mfig_watershed_texts(std::span<const WatershedOutlet> outlets);

// --- Surfaces ---

// Values of a grid of cells: one row per x centre in order, one cell per y centre in order; a cell
// without a value is empty.
using GridValues = std::vector<std::vector<std::optional<double>>>;

// The centres of n equal cells from a to b: a + (i + 0.5) (b - a) / n.
std::vector<double> mfig_cell_centres(double a, double b, std::size_t n = 24);

// The trend polynomial at (x, y): c0 + c1 x + c2 y for 3 coefficients, plus c3 x² + c4 xy + c5 y² for 6
// (the trend capability's order); nothing for any other count.
std::optional<double> mfig_trend_value(std::span<const double> coefficients, double x, double y);
// mfig_trend_value at every (x, y) of the grid; every cell empty for another count.
GridValues mfig_trend_grid(std::span<const double> xs, std::span<const double> ys,
                           std::span<const double> coefficients);

// The smallest and largest present value, NaN passed over; (DBL_MAX, -DBL_MAX) without one.
std::pair<double, double> mfig_grid_range(const GridValues& grid);

// The area a surface maps: the samples and the optional point, widened by `widen` on every side, then
// padded by `pad` times the larger span (at least 1e-9) on both sides of both axes.
struct SurfaceExtent {
  double x_low = 0.0, x_high = 0.0, y_low = 0.0, y_high = 0.0;
};
SurfaceExtent mfig_surface_extent(std::span<const double> xs, std::span<const double> ys,
                                  std::optional<MfigPoint> point, double widen, double pad);

// One re-solve per cell with px and py at its centre, x outer and y inner; grids[k] gets outputs[k]
// (present when the solve was SOLVED and the output finite; a refused or failed solve leaves the cells
// empty). Returns how many cells of outputs[0] are present.
std::size_t mfig_surface_cells(FigureContext& ctx, std::span<const double> x_centres,
                               std::span<const double> y_centres, std::span<const std::string_view> outputs,
                               std::span<GridValues> grids);

// The present cells as kop-hp cells, opacity 0.06 at the smallest value to 0.86 at the largest (0.4 all
// when they are equal); returns (smallest, largest), (DBL_MAX, -DBL_MAX) without a value. Both centre
// lists hold at least two centres.
std::pair<double, double> mfig_grid_shading(PlotFrame& frame, std::span<const double> x_centres,
                                            std::span<const double> y_centres, const GridValues& grid);

// One shaded surface over the mapped area with the samples on top and the point the answer is about.
struct SurfacePanel {
  double x_low = 0.0, x_high = 0.0, y_low = 0.0, y_high = 0.0;  // the mapped area
  std::span<const double> x_centres, y_centres;
  const GridValues* grid = nullptr;
  std::span<const double> xs, ys;  // samples
  std::span<const double> zs;      // labels of the first samples; empty for none
  double px = 0.0, py = 0.0;       // the point the answer is about
  std::string_view name;           // the value shown ("estimate", "variance", "density")
  std::optional<double> value;     // the answer's value at (px, py); no marked point without one
  // The widest value text of the panels shown together: placed for it, every panel's sample labels
  // take the same places (one sample labelled on the left in one panel and on the right in the next
  // reads as two).
  std::string_view value_room;
};
// The panel body (cells, sample dots with "z = " labels, the marked point, note "{name}: light {} to dark
// {}"); nothing when the area has no finite extent.
std::optional<std::string> mfig_kriging_panel(const SurfacePanel& panel);

}  // namespace telvar::model
