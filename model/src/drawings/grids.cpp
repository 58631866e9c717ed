/*
 * Reads, derives and draws the grids behind the figures. Matrix figures take a rectangular Grid
 * from an input or an answer and pass it to the heat map, which writes shaded cells and their
 * values into the canvas and reports what it wrote, left blank or shifted. Surface figures run
 * from an extent to cell centres, then to a GridValues filled by re-solves or a trend polynomial,
 * then to the shading and the panel around it. A Grid is indexed row first and drawn from the top
 * down, a GridValues x first and then y, so the two must not be swapped. Re-solves go through the
 * FigureContext, whose answer must be set before the text helpers read it.
 */
#include "grids.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "base/num.h"
#include "figures/document.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "figures/values.h"
#include "frame_marks.h"
#include "points.h"
#include "solve/explain.h"
#include "solve/figure_context.h"

namespace telvar::model {

// Gives the matrix only when all its rows are equally long and it has at most 20 rows and 20
// columns; a 20 by 21 matrix gives nothing, and the caller then has no grid to draw.
std::optional<Grid> mfig_input_dem(const FigureContext& ctx) {
  std::optional<Grid> dem = engine_ctx_input_matrix(ctx, "dem");
  if (!dem || dem->size() > 20 || dem->front().size() > 20) return std::nullopt;
  for (const std::vector<double>& row : *dem)
    if (row.size() != dem->front().size()) return std::nullopt;
  return dem;
}

// Finds the answer's value by name and rebuilds it as a grid. An entry that does not read as a
// finite number is dropped, which shortens its row, so [[1, 2], [3, "a"]] becomes rows of two and
// one and is refused by the length check. A grid that is returned has at least one row and one
// column, so callers may use front() on it.
std::optional<Grid> mfig_json_matrix(std::span<const AnswerValue> values, std::string_view name) {
  const auto found = std::find_if(values.begin(), values.end(), [&](const AnswerValue& v) { return v.name == name; });
  if (found == values.end() || !found->value.is_array() || found->value.size() == 0) return std::nullopt;
  Grid grid;
  for (const Json& item : found->value.items()) {
    std::vector<double>& row = grid.emplace_back();
    // A row that is no array stays in the grid as an empty row; skipping it altogether would move
    // the later rows up by one and the length check would not notice.
    if (!item.is_array()) continue;
    for (const Json& v : item.items())
      if (const std::optional<double> x = fig_json_finite(v)) row.push_back(*x);
  }
  if (grid.front().empty()) return std::nullopt;
  for (const std::vector<double>& row : grid)
    if (row.size() != grid.front().size()) return std::nullopt;
  return grid;
}

namespace {

// A cell's value in its middle, or moved a quarter of the cell down, up, right or left where a line to be
// drawn over it would strike it there; in the middle when every place is struck.
void middle_value(FigCanvas& canvas, double x, double y, double cell, double cell_width, const std::string& text,
                  std::span<const std::array<double, 4>> keep_off) {
  const double half = fig_text_width(text, k_bold_font) / 2, d = cell / 4, dx = cell_width / 4;
  // Text is placed by its baseline, so the 5 px below the cell's middle bring the glyphs, not
  // their feet, to the centre.
  const double cx = x + cell_width / 2, cy = y + cell / 2 + 5;
  // In order of preference: the first place that is not struck wins. Pixel y grows downwards, so a
  // positive d moves the text down.
  const std::array<double, 2> moves[] = {{0, 0}, {0, d}, {0, -d}, {dx, 0}, {-dx, 0}};
  // The text's box reaches 0.76 of the font size above the baseline and 0.24 below it, with one
  // pixel more on each side, so a line that only grazes the glyphs counts as striking them.
  const auto struck = [&](double tx, double ty) {
    return std::any_of(keep_off.begin(), keep_off.end(), [&](const std::array<double, 4>& s) {
      return fig_segment_crosses(s, tx - half - 1, ty - 0.76 * k_bold_font.size - 1, tx + half + 1,
                                 ty + 0.24 * k_bold_font.size + 1);
    });
  };
  const auto* const free = std::find_if(std::begin(moves), std::end(moves),
                                        [&](const std::array<double, 2>& m) { return !struck(cx + m[0], cy + m[1]); });
  const std::array<double, 2> move = free == std::end(moves) ? moves[0] : *free;
  figkit_text_in_bounds(canvas, cx + move[0], cy + move[1], "middle", fig_on_shade(k_bold_text), text);
}

}  // namespace

namespace {

// The answer's digits where the room holds them, else the fewest digits down to two that it holds; empty
// when even those run past it (into the next cell, where they read as that cell's).
std::string value_in_room(double v, double room, std::string_view class_name) {
  // The loop tries the answer's text, then 4, 3 and 2 digits, and stops at the first that fits.
  // After a two-digit text that is still too wide, digits is 1 and the result is empty.
  std::string text = fig_answer_number_text(v);
  for (unsigned digits = 4; fig_class_text_width(text, class_name) > room; --digits) {
    if (digits < 2) return {};
    text = mfig_num(v, digits);
  }
  return text;
}

// NaN and infinities are left out because one of them would spoil the digit count and the span
// worked out from this list.
std::vector<double> finite_values(const Grid& grid) {
  std::vector<double> all;
  for (const std::vector<double>& row : grid)
    for (const double v : row)
      if (std::isfinite(v)) all.push_back(v);
  return all;
}

// Each value less `offset`, with as many digits as keep the grid's different values apart (500.000001
// beside 500 is not "500").
std::vector<std::vector<std::string>> apart_texts(const Grid& grid, double offset) {
  // The digits are chosen from the shifted values, not the stated ones: 1000001 and 1000002 need
  // seven digits to differ, but less 1000000 they are 1 and 2 and need one. One digit count serves
  // the whole grid, and a value that is not finite gets an empty text, so the result keeps the
  // grid's shape.
  std::vector<double> shifted = finite_values(grid);
  for (double& v : shifted) v -= offset;
  const unsigned digits = mfig_apart_digits(shifted);
  std::vector<std::vector<std::string>> texts;
  for (const std::vector<double>& row : grid) {
    std::vector<std::string>& line = texts.emplace_back();
    for (const double v : row) line.push_back(std::isfinite(v) ? mfig_num(v - offset, digits) : std::string());
  }
  return texts;
}

// One text too wide is enough to fail the grid, since an offset has to serve all the cells alike.
bool all_fit(const std::vector<std::vector<std::string>>& texts, double room, std::string_view class_name) {
  return std::all_of(texts.begin(), texts.end(), [&](const std::vector<std::string>& row) {
    return std::all_of(row.begin(), row.end(),
                       [&](const std::string& t) { return fig_class_text_width(t, class_name) <= room; });
  });
}

// Values too wide for their cells that share their leading digits (elevations near 1,000,000 m) are
// written less a round number, the largest power of ten that lets them fit: their differences are what
// the grid shows. None (0) when the values fit as they are or no such number helps. With the texts
// written less it (apart_texts), which the heat map then writes.
std::pair<double, std::vector<std::vector<std::string>>> shared_offset(const Grid& grid, double room,
                                                                       std::string_view class_name) {
  // The plain texts are made first because they are also the result on each path where no offset
  // is used.
  std::vector<std::vector<std::string>> plain = apart_texts(grid, 0);
  const std::vector<double> all = finite_values(grid);
  if (all.empty() || all_fit(plain, room, class_name)) return {0, std::move(plain)};
  const auto [low, high] = std::minmax_element(all.begin(), all.end());
  // The middle is taken from halves so that two huge values do not overflow when added; the span
  // can still overflow, and the next test then gives up on an offset.
  const double middle = *low / 2 + *high / 2, span = *high - *low;
  if (!std::isfinite(span) || !(std::fabs(middle) >= 10)) return {0, std::move(plain)};
  // Goes from the largest power down and takes the first that lets all the texts fit. For 1234566
  // and 1234568 the middle is 1234567 and the span 2: the units run from 1000000, which leaves
  // 234566 and 234568, down to 10, whose offset 1234570 leaves -4 and -2. Rounding to the nearest
  // unit is why the written differences can be negative.
  for (int power = static_cast<int>(std::floor(std::log10(std::fabs(middle)))); power >= 1; --power) {
    const double unit = std::pow(10.0, power);
    // Later units are smaller still, so none of them could pass this test either.
    if (unit <= span) break;  // the differences themselves need those digits
    const double offset = std::round(middle / unit) * unit;
    if (offset == 0) continue;
    std::vector<std::vector<std::string>> shifted = apart_texts(grid, offset);
    if (all_fit(shifted, room, class_name)) return {offset, std::move(shifted)};
  }
  return {0, std::move(plain)};
}

}  // namespace

// Draws the grid with its top left corner at (x0, y0), the first row on top; cell is the height of
// a cell and cell_width its width. The result holds the text written in each cell, the number of
// values that found no room and the offset taken off them, which the caller needs for a caption
// that agrees with the drawing.
MfigHeatmapTexts mfig_matrix_heatmap(FigCanvas& canvas, double x0, double y0, double cell, const Grid& grid,
                                     std::string_view label, bool corner_values,
                                     std::span<const std::array<double, 4>> keep_off, double cell_width,
                                     bool from_smallest) {
  // Zero, a negative width and NaN all fail this comparison, and the cells are then square.
  if (!(cell_width > 0)) cell_width = cell;
  MfigHeatmapTexts written;
  if (grid.empty()) return written;
  // e is the largest magnitude, by which the default shading is scaled; low and high serve the
  // shading from the smallest value. In a grid of NaN alone low stays above high, so the test
  // after the loop treats it as a flat grid.
  double e = 0, low = std::numeric_limits<double>::infinity(), high = -low;
  for (const std::vector<double>& row : grid)
    for (const double v : row)
      if (!std::isnan(v)) {
        e = std::max(e, std::fabs(v));
        low = std::min(low, v);
        high = std::max(high, v);
      }
  // A grid of one value (a flat elevation window) has nothing that stands out: every cell stays faint.
  if (!(high > low)) e = 0;
  const double w = cell_width - 1, h = cell - 1;  // one pixel of gap between neighbours
  // Too small to hold a number: under 26 px across, or under 26 high (18 for a cell wider than high,
  // room for its one line of 13 px text).
  const bool holds_values = !(cell_width < 26 || cell < (cell_width > cell ? 18 : 26));
  // The class measured must match the one drawn further down, or a text judged to fit could run
  // into the next cell.
  const std::string_view text_class = corner_values ? k_legend_text : k_bold_text;
  // A corner value starts 5 px inside its cell and keeps 5 px free at the other end; a centred one
  // keeps 4 px on either side. A cell 40 px wide thus has room for 29 px or 31 px of text.
  const double room = corner_values ? cell_width - 1 - 10 : w - 8;
  std::vector<std::vector<std::string>> texts;
  // Without room for values texts stays empty, so it may be indexed only after the holds_values
  // test inside the loop.
  if (holds_values) std::tie(written.offset, texts) = shared_offset(grid, room, text_class);
  // The returned texts get the grid's shape even when nothing is written, so a caller can look up
  // any cell; an empty string means a blank cell.
  written.texts.resize(grid.size());
  for (std::size_t i = 0; i < grid.size(); ++i) {
    written.texts[i].resize(grid[i].size());
    for (std::size_t j = 0; j < grid[i].size(); ++j) {
      const double v = grid[i][j];
      const double x = x0 + static_cast<double>(j) * cell_width, y = y0 + static_cast<double>(i) * cell;
      // By default zero is the faintest and the sign shows in the colour class: -4, 0 and 8 get
      // shares 0.5, 0 and 1. From the smallest value they get 0, 1/3 and 1, all in the positive
      // class. The test for e == 0 comes first because a flat grid would otherwise divide by zero
      // in either mode.
      const double share = e == 0 ? 0 : from_smallest ? (v - low) / (high - low) : std::fabs(v) / e;
      // The share is mapped to 0.06 up to 0.61, so even the faintest cell keeps a tint.
      const double opacity = share * 0.55 + 0.06;
      fig_fragment(canvas.body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill-opacity=\"",
                   {x, y, w, h}, {v < 0 && !from_smallest ? k_heat_negative_class : k_heat_positive_class});
      num_format_fixed_to(canvas.body, opacity, 2);
      fig_fragment(canvas.body, "\"/><rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", {x, y, w, h},
                   {k_frame_class});
      if (!holds_values) continue;
      std::string text = texts[i][j];
      // A text that is still too wide is shortened for this cell alone. The offset is taken off
      // here too, because the note in the label speaks for every value in the grid.
      if (fig_class_text_width(text, text_class) > room) text = value_in_room(v - written.offset, room, text_class);
      if (text.empty()) {
        // Only a finite value counts as hidden: a cell with none is blank because it has nothing
        // to write, not for want of room.
        written.hidden += std::isfinite(v) ? 1 : 0;
        continue;
      }
      written.texts[i][j] = text;
      // fig_on_shade darkens the grey of the label classes: a value stays readable on the darkest cell.
      if (corner_values)
        figkit_text_in_bounds(canvas, x + 5, y + 15, "start", fig_on_shade(k_legend_text), text);
      else
        middle_value(canvas, x, y, cell, cell_width, text, keep_off);
    }
  }
  // With an empty label no note is drawn, and the offset is then known only from the returned
  // struct.
  if (!label.empty()) {
    // Values written less a round number say so in the label, so that no caller can leave it unsaid.
    std::string shown(label);
    if (written.offset != 0) {
      const std::string note = mfig_offset_note(written.offset);
      // A label that ends in a bracket takes the note inside it, so that "elevation (m)" does not
      // end in two brackets side by side.
      if (shown.ends_with(')'))
        shown.insert(shown.size() - 1, ", " + note);
      else
        shown += " (" + note + ")";
    }
    figkit_text_in_bounds(canvas, x0 + cell_width * static_cast<double>(grid.front().size()) / 2, y0 - 8, "middle",
                          k_legend_text, shown);
  }
  return written;
}

// The width at which the widest value fits centred and in bold without an offset. It undoes the
// heat map's room for centred values, the cell width less 9, so the two must change together.
// Short texts can give less than the 26 px below which the heat map writes no values at all.
double mfig_matrix_cell_width_for(const Grid& grid) {
  double widest = 0;
  for (const std::vector<std::string>& row : apart_texts(grid, 0))
    for (const std::string& text : row) widest = std::max(widest, fig_class_text_width(text, k_bold_text));
  return widest + 8 + 1;  // the margin the cell keeps, and the gap between cells
}

// Begins with a space and is empty for zero, so it can be added to the end of a caption sentence
// without a test.
std::string mfig_hidden_note(std::size_t hidden, std::string_view what) {
  return hidden == 0 ? std::string()
                     : " " + std::to_string(hidden) + " " + std::string(what) + " too wide for their cells are left blank.";
}

// Fifteen digits, because the reader has to add this number back: six would round an offset such
// as 12345670.
std::string mfig_offset_note(double offset) {
  return offset == 0 ? std::string() : "values less " + mfig_num(offset, 15);
}

// Takes the half-open range from `from` up to but not including `to`, which gives no rows when it
// is empty. Both lists must hold at least `to` values; the indexing does not check.
Grid mfig_pair_rows(std::span<const double> a, std::span<const double> b, std::size_t from, std::size_t to) {
  Grid rows;
  for (std::size_t i = from; i < to; ++i) rows.push_back({a[i], b[i]});
  return rows;
}

// An output without a number in the answer's SI values is skipped, so the texts can be fewer than
// the outputs and must not be matched to them by index.
std::vector<std::string> mfig_output_value_texts(std::span<const OutputSpec> outputs, const FigureContext& ctx) {
  std::vector<std::string> texts;
  for (const OutputSpec& out : outputs)
    if (const std::optional<double> v = engine_si_find(ctx.answer->si, out.symbol))
      texts.push_back(out.symbol + " = " + mfig_num6(*v));
  return texts;
}

// Follows the order in which the capability declares its inputs, not the order in which they were
// stated. Without a model or a known capability the list is empty.
std::vector<std::string> mfig_stated_input_texts(const FigureContext& ctx) {
  std::vector<std::string> texts;
  const Capability* cap = ctx.model ? pack_capability(*ctx.model, ctx.key) : nullptr;
  if (!cap) return texts;
  std::vector<std::pair<std::string, double>> stated;
  std::vector<double> numbers;
  for (const InputSpec& in : cap->inputs)
    if (const std::optional<double> v = engine_si_find(ctx.answer->si, in.symbol)) {
      // Gathered first and written in a second pass, since the digit count depends on all the
      // numbers together.
      stated.emplace_back(in.symbol, *v);
      numbers.push_back(*v);
    }
  // With the digits that tell different values apart: "red = 0.2, nir = 0.2" beside an NDVI of 2.5e-7 for
  // 0.2000001 and 0.2000002 would say the index of two equal reflectances is not 0.
  const unsigned digits = mfig_apart_digits(numbers);
  for (const auto& [symbol, v] : stated) texts.push_back(symbol + " = " + mfig_num(v, digits));
  return texts;
}

// Values that are not finite numbers, such as texts and lists, are passed over; the rest keep the
// answer's order.
std::vector<NamedNumber> mfig_numeric_outputs(std::span<const AnswerValue> values) {
  std::vector<NamedNumber> numbers;
  for (const AnswerValue& v : values)
    if (const std::optional<double> x = fig_json_finite(v.value)) numbers.push_back({v.name, *x});
  return numbers;
}

std::string mfig_named_numbers_text(std::span<const NamedNumber> numbers, unsigned digits) {
  std::string text;
  for (const NamedNumber& n : numbers) {
    if (!text.empty()) text += ", ";
    text += n.name + " = " + mfig_num(n.value, digits);
  }
  return text;
}

std::vector<MfigPoint> mfig_points_shift_y(std::span<const MfigPoint> points, double dy) {
  std::vector<MfigPoint> out;
  out.reserve(points.size());
  for (const MfigPoint& p : points) out.push_back({p.x, p.y + dy});
  return out;
}

// The corners are in data units and may come in either order. A cell with a value that is not
// finite, or with an edge at or below zero on a logarithmic x axis, is left out, as it has no
// place in pixels.
void mfig_heat_cells(PlotFrame& frame, double x0, double y0, double x1, double y1, double opacity, bool negative) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(opacity))
    return;
  if (frame.x.logarithmic && (x0 <= 0 || x1 <= 0)) return;
  const double px0 = mfig_px(frame, x0), px1 = mfig_px(frame, x1);
  const double py0 = mfig_py(frame, y0), py1 = mfig_py(frame, y1);
  // The minimum and the absolute difference are needed because a larger y in the data can lie
  // higher on the page, and a rectangle takes no negative size. The extra 0.4 px lets neighbours
  // overlap slightly, so that no pale seam shows between them.
  fig_fragment(frame.body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"",
               {std::min(px0, px1), std::min(py0, py1), std::fabs(px1 - px0) + 0.4, std::fabs(py1 - py0) + 0.4},
               {negative ? k_heat_negative_class : k_heat_positive_class});
  frame.body += " fill-opacity=\"";
  num_format_fixed_to(frame.body, std::clamp(opacity, 0.0, 1.0), 2);
  frame.body += "\"/>";
}

// Points that cannot be drawn are dropped and the outline closes over the gap. Fewer than three
// left enclose no area, so neither the shape nor its legend entry appears: a histogram bar that
// loses its two top corners vanishes whole.
void mfig_plot_shape(PlotFrame& frame, std::span<const MfigPoint> points, std::size_t slot, std::string_view label) {
  std::vector<MfigPoint> usable;
  for (const MfigPoint& p : points)
    if (mfig_drawable(frame, p.x, p.y)) usable.push_back(p);
  if (usable.size() < 3) return;
  const std::string d = mfig_path_data(frame, usable) + " Z";
  mfig_keep_strokes(frame, usable, true);
  // The same path is written twice, the fill first, so that the outline lies on top of it.
  for (const std::string_view cls : {k_band_colours.series(slot), k_line_colours.series(slot)}) {
    frame.body += "<path class=\"";
    frame.body += cls;
    frame.body += "\" d=\"";
    frame.body += d;
    frame.body += "\"/>";
  }
  mfig_legend_add(frame, label, slot);
}

// The shaft stops 7 px short of the tip, where the head's base lies, and the head reaches 4 px to
// either side. From (0, 0) to (10, 0) the shaft ends at (3, 0) and the head has its corners at
// (10, 0), (3, 4) and (3, -4). The head keeps its size however short the arrow is.
void mfig_pixel_arrow(std::string& body, double x1, double y1, double x2, double y2, MfigArrowRole role) {
  const bool answer = role == MfigArrowRole::answer;
  const double dx = x2 - x1, dy = y2 - y1;
  const double length = std::max(std::sqrt(dx * dx + dy * dy), 1e-9);  // a zero arrow collapses to its tip
  const double ux = dx / length, uy = dy / length;
  const double bx = x2 - 7 * ux, by = y2 - 7 * uy;
  body += "<path class=\"";
  body += answer ? k_line_colours.series(0) : k_line_colours.muted();
  fig_fragment(body, "\" d=\"M{},{} L{},{}\"/>", {x1, y1, bx, by});
  body += "<path class=\"";
  body += answer ? k_dot_colours.series(0) : k_dot_colours.muted();
  body += "\"";
  fig_fragment(body, " d=\"M{},{} L{},{} L{},{} Z\"/>",
               {x2, y2, bx - 4 * uy, by + 4 * ux, bx + 4 * uy, by - 4 * ux});
}

InputValue mfig_matrix_to_json(const Grid& grid) {
  Json rows = Json::array();
  for (const std::vector<double>& row : grid) rows.push_back(mfig_floats_to_json(row).as_json());
  return InputValue::json(std::move(rows));
}

// Starts from the stated inputs that are named, then lays the overrides over them: one with the
// same name replaces the value, any other is added, so an overridden input is not passed twice. A
// name that was not stated is skipped without an error. Of two overrides with one name the later
// wins.
std::vector<NamedInput> mfig_rerun_inputs(const FigureContext& ctx, std::span<const std::string_view> names,
                                          std::span<const NamedOverride> overrides) {
  std::vector<NamedInput> inputs;
  for (const std::string_view name : names) {
    const auto stated =
        std::find_if(ctx.inputs.begin(), ctx.inputs.end(), [&](const NamedInput& in) { return in.name == name; });
    if (stated != ctx.inputs.end()) inputs.push_back(*stated);
  }
  for (const NamedOverride& o : overrides) {
    const auto same =
        std::find_if(inputs.begin(), inputs.end(), [&](const NamedInput& in) { return in.name == o.name; });
    if (same != inputs.end())
      same->value = o.value;
    else
      inputs.push_back({std::string(o.name), o.value});
  }
  return inputs;
}

// Solves the flow directions anew for the given elevations, keeping the stated cell size. The
// result has the same shape as dem, so a caller may index both with one row and column.
std::optional<Grid> mfig_d8_direction_rerun(FigureContext& ctx, const Grid& dem) {
  const std::string_view names[] = {"cell_size"};
  const NamedOverride overrides[] = {{"dem", mfig_matrix_to_json(dem)}};
  const std::optional<Answer> answer =
      engine_resolve_inputs(ctx, "orv_d8_flow_direction", mfig_rerun_inputs(ctx, names, overrides));
  if (!answer) return std::nullopt;
  std::optional<Grid> direction = mfig_json_matrix(answer->values, "direction");
  // The row counts are compared first: direction has at least one row, so an empty dem is refused
  // there and its front() is not reached.
  if (!direction || direction->size() != dem.size() || direction->front().size() != dem.front().size())
    return std::nullopt;
  return direction;
}

// Lists, row by row and unsorted, the cells with an accumulation above 1, leaving out the outlet
// already chosen. Only the first `columns` entries of a row are looked at.
std::vector<GridCell> mfig_outlet_candidates(const Grid& accumulation, std::size_t columns, std::size_t outlet_row,
                                             std::size_t outlet_column) {
  std::vector<GridCell> cells;
  for (std::size_t r = 0; r < accumulation.size(); ++r) {
    // A row shorter than `columns` is read to its own end, not past it.
    const std::size_t n = std::min(columns, accumulation[r].size());
    for (std::size_t c = 0; c < n; ++c)
      if (accumulation[r][c] > 1 && !(r == outlet_row && c == outlet_column))
        cells.push_back({r, c, accumulation[r][c]});
  }
  return cells;
}

std::string mfig_cells_text(double cells) { return mfig_num6(cells) + (cells == 1 ? " cell" : " cells"); }

std::vector<std::string> mfig_watershed_texts(std::span<const WatershedOutlet> outlets) {
  std::vector<std::string> texts;
  texts.reserve(outlets.size());
  for (const WatershedOutlet& o : outlets)
    texts.push_back("row " + std::to_string(o.row) + ", column " + std::to_string(o.column) + ": " +
                    mfig_cells_text(o.cells) + ", " + mfig_measure6(o.area) + " m^2");
  return texts;
}

// Centre i lies (i + 0.5) / n of the way from a to b: for four cells at 1/8, 3/8, 5/8 and 7/8. The
// ends themselves are therefore not sampled, and half a spacing on either side of each centre
// fills the range.
std::vector<double> mfig_cell_centres(double a, double b, std::size_t n) {
  std::vector<double> centres(n);
  for (std::size_t i = 0; i < n; ++i) centres[i] = fig_between(a, b, static_cast<double>(i) + 0.5, static_cast<double>(n));
  return centres;
}

// Three coefficients are a plane, six a quadratic surface in the order 1, x, y, x², xy, y²; any
// other count gives no value. With 1, 2, 3 at (4, 5) the result is 1 + 8 + 15 = 24.
std::optional<double> mfig_trend_value(std::span<const double> c, double x, double y) {
  if (c.size() == 3) return c[0] + c[1] * x + c[2] * y;
  if (c.size() == 6) return c[0] + c[1] * x + c[2] * y + c[3] * x * x + c[4] * x * y + c[5] * y * y;
  return std::nullopt;
}

// One entry per x, each holding one value per y, the layout the shading reads. With a coefficient
// count that fits no surface the grid keeps its shape but all its cells are blank.
GridValues mfig_trend_grid(std::span<const double> xs, std::span<const double> ys,
                           std::span<const double> coefficients) {
  GridValues grid;
  grid.reserve(xs.size());
  for (const double x : xs) {
    std::vector<std::optional<double>>& row = grid.emplace_back();
    row.reserve(ys.size());
    for (const double y : ys) row.push_back(mfig_trend_value(coefficients, x, y));
  }
  return grid;
}

// Blank cells and NaN are ignored. When nothing is left the low end comes back above the high one,
// so callers must test hi > lo before they divide by the difference.
std::pair<double, double> mfig_grid_range(const GridValues& grid) {
  double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
  for (const auto& row : grid)
    for (const std::optional<double>& v : row)
      if (v && !std::isnan(*v)) {
        lo = std::min(lo, *v);
        hi = std::max(hi, *v);
      }
  return {lo, hi};
}

SurfaceExtent mfig_surface_extent(std::span<const double> xs, std::span<const double> ys,
                                  std::optional<MfigPoint> point, double widen, double pad) {
  SurfaceExtent e{std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                  std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
  const auto take = [&e](double x, double y) {
    e.x_low = std::min(e.x_low, x), e.x_high = std::max(e.x_high, x);
    e.y_low = std::min(e.y_low, y), e.y_high = std::max(e.y_high, y);
  };
  // The marked point counts like a sample, so it stays in view even when it lies outside them.
  if (point) take(point->x, point->y);
  for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) take(xs[i], ys[i]);
  // Ends stay finite: spans past the largest double are measured on halves, and the ends reach no further.
  e.x_low -= widen, e.x_high += widen, e.y_low -= widen, e.y_high += widen;
  // Both axes get the same margin, taken from the longer span, so samples on one line still get a
  // plot with some height. For x from 0 to 100, y = 5 throughout, no widening and a pad of 0.05,
  // half is 50 and the margin 5: x runs from -5 to 105 and y from 0 to 10. The small floor keeps
  // the margin above zero when all the points coincide.
  const double half = std::max({e.x_high / 2 - e.x_low / 2, e.y_high / 2 - e.y_low / 2, 0.5e-9});
  const double p = pad * 2 * half;
  for (double* end : {&e.x_low, &e.y_low}) *end = fig_finite_clamp(*end - p);
  for (double* end : {&e.x_high, &e.y_high}) *end = fig_finite_clamp(*end + p);
  return e;
}

// Costs one solve per cell, so 16 by 16 centres ask for 256. A failed solve leaves its cell blank
// in every grid. Output k goes to grid k, and the count returned is that of the first output
// alone, so the one the caller judges the surface by must come first.
std::size_t mfig_surface_cells(FigureContext& ctx, std::span<const double> x_centres,
                               std::span<const double> y_centres, std::span<const std::string_view> outputs,
                               std::span<GridValues> grids) {
  std::size_t present = 0;
  for (GridValues& g : grids) g.assign(x_centres.size(), std::vector<std::optional<double>>(y_centres.size()));
  for (std::size_t i = 0; i < x_centres.size(); ++i)
    for (std::size_t j = 0; j < y_centres.size(); ++j) {
      const std::optional<Answer> answer = engine_resolve_numbers(ctx, {{"px", x_centres[i]}, {"py", y_centres[j]}});
      if (!answer) continue;
      for (std::size_t k = 0; k < outputs.size() && k < grids.size(); ++k)
        grids[k][i][j] = engine_answer_number(*answer, outputs[k]);
      if (!grids.empty() && grids[0][i][j]) ++present;
    }
  return present;
}

// Returns the range it shaded by, for the key. A flat grid gets the middle tint, 0.36, as there is
// no span to divide by. With fewer than two centres on an axis no cell size can be told, and only
// the range is returned.
std::pair<double, double> mfig_grid_shading(PlotFrame& frame, std::span<const double> x_centres,
                                            std::span<const double> y_centres, const GridValues& grid) {
  const auto [lo, hi] = mfig_grid_range(grid);
  if (x_centres.size() < 2 || y_centres.size() < 2) return {lo, hi};
  // Half the spacing of the first two centres is used for every cell, so the centres must be
  // evenly spaced and rising, as mfig_cell_centres gives them for a rising range.
  const double hx = x_centres[1] / 2 - x_centres[0] / 2, hy = y_centres[1] / 2 - y_centres[0] / 2;
  for (std::size_t i = 0; i < grid.size() && i < x_centres.size(); ++i)
    for (std::size_t j = 0; j < grid[i].size() && j < y_centres.size(); ++j) {
      if (!grid[i][j]) continue;
      const double v = *grid[i][j];
      // At most 0.66, as the matrix cells: the texts over the surface (fig_on_shade) keep 4.5 : 1 on the strongest.
      const double opacity = hi > lo ? fig_fraction_of(v, lo, hi) * 0.6 + 0.06 : 0.36;
      mfig_heat_cells(frame, x_centres[i] - hx, y_centres[j] - hy, x_centres[i] + hx, y_centres[j] + hy, opacity,
                      false);
    }
  return {lo, hi};
}

// Draws in layers: shading, sample dots, the answer's label, then the sample values, so that
// nothing is covered by the shading. Without a frame or a grid there is no panel.
std::optional<std::string> mfig_kriging_panel(const SurfacePanel& panel) {
  const double xs[] = {panel.x_low, panel.x_high};
  const double ys[] = {panel.y_low, panel.y_high};
  std::optional<PlotFrame> frame = mfig_map_frame(xs, ys);
  if (!frame || !panel.grid) return std::nullopt;
  const auto [lo, hi] = mfig_grid_shading(*frame, panel.x_centres, panel.y_centres, *panel.grid);
  mfig_frame_dots(*frame, mfig_points_from_xy(panel.xs, panel.ys), 3, "");
  // The shortest of the three lists sets how many samples are labelled, which keeps the loop
  // inside each of them.
  const std::size_t labelled = std::min({panel.xs.size(), panel.ys.size(), panel.zs.size()});
  // The answer's value first, by its marker, with the answer's digits (a density of 1e-13 is no 0); the
  // samples' values then keep off it and its leader.
  if (panel.value)
    mfig_frame_label(*frame, panel.px, panel.py, fig_answer_number_text(*panel.value), fig_on_shade(k_mark_text), 72,
                     panel.value_room);
  for (std::size_t i = 0; i < labelled; ++i)
    mfig_text_at(*frame, panel.xs[i], panel.ys[i], 0, -9, "middle", fig_on_shade(k_legend_text),
                 "z = " + explain_given_number_text(panel.zs[i], 6));
  // The shading's key in the row above the plot, its ends with fewer digits where the answer's six run
  // past the row: cut there, the strong end would lose its power of ten ("8.63448 ×…").
  std::string note = std::string(panel.name) + ": " + fig_shade_range_text(lo, hi);
  // Tries five, four and three digits and keeps the last even if it is still too long. The hi > lo
  // test leaves the first text alone for a flat or empty grid, which has no faint and strong ends
  // to name.
  for (unsigned digits = 5; digits >= 3 && hi > lo && fig_text_width(note, k_mark_font) > k_top_note_room; --digits)
    note = std::string(panel.name) + ": faint " + fig_measure_text(lo, digits) + " to strong " +
           fig_measure_text(hi, digits);
  return mfig_frame_finish(std::move(*frame), "x", "y", note);
}

}  // namespace telvar::model
