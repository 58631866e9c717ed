// Small grids in model figures: the stated elevation raster, a matrix read back from an answer, the
// shaded heat map of a grid with its values, an arrow between pixels, a filled shape on a plot frame,
// re-runs of a capability with some inputs replaced (D8 directions on a raster among them), and the
// caption texts built from grids and outputs.
//
// Helpers written elsewhere under other names are these: mfig_matrix_json is mfig_matrix_to_json,
// mfig_zip_pairs is mfig_pair_rows, mfig_raise_points is mfig_points_shift_y, mfig_outlet_texts is
// mfig_watershed_texts, mfig_degree_text is mfig_fmt_num (plot_frame.h).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// Square cells of side cell - 1 from (x0, y0), shaded kop-hp (kop-hn below 0) with opacity
// 0.06 + 0.55 |v| / (largest magnitude); 4-digit values from cells of 26 px on (in the corner, or bold in
// the middle); the label centred above.
void mfig_matrix_heatmap(FigCanvas& canvas, double x0, double y0, double cell, const Grid& grid,
                         std::string_view label, bool corner_values);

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

// A line from (x1, y1) to the base of a 7 px head whose tip is (x2, y2); the head is kop-d for a kop-c
// line, kop-d4 for any other.
void mfig_pixel_arrow(std::string& body, double x1, double y1, double x2, double y2, std::string_view line_class);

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
// "row 2, column 3: 7 cells, 700 m²" per outlet.
std::vector<std::string> mfig_watershed_texts(std::span<const WatershedOutlet> outlets);

}  // namespace telvar::model
