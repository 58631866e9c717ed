// The degree-minute-second scale (an angle on the scale of its degree and on the scale of its minute) and
// the two-input fields: the capability re-solved on a 17 x 13 grid of two inputs, shaded by the output.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/json.h"
#include "base/num.h"
#include "base/unicode.h"
#include "drawings/frame_marks.h"
#include "drawings/notation/notation_figures.h"
#include "drawings/plot_frame.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "figures/values.h"
#include "solve/answer.h"
#include "solve/explain.h"
#include "solve/figure_context.h"
#include "solve/pack.h"

namespace telvar::model {

namespace {

// --- Scale canvas ---

constexpr double k_scale_width = k_canvas_width, k_scale_height = 250;
constexpr double k_scale_left = 40, k_scale_right = 480;
constexpr double k_scale_length = k_scale_right - k_scale_left;
constexpr double k_top_y = 80, k_bottom_y = 170;

// A scale of 60 units: the line, a tick every 5 units (longer and labelled every 10) and the labels.
void nested_scale(FigCanvas& canvas, double y, double label_y, std::string_view unit) {
  figkit_polyline(canvas.body, k_scale_left, y, k_scale_right, y);
  for (int i = 0; i <= 12; ++i) {
    const double x = i / 12.0 * k_scale_length + k_scale_left;
    const bool labelled = i % 2 == 0;
    figkit_polyline(canvas.body, x, y, x, y - (labelled ? 10 : 6));
    if (labelled)
      figkit_text_in_bounds(canvas, x, label_y, "middle", k_legend_text, std::to_string(5 * i) + std::string(unit));
  }
}

void scale_marker(FigCanvas& canvas, double x, double y) {
  fig_fragment(canvas.body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{:.0}\" r=\"6\"/>", {x, y}, {k_marker_class});
}

// --- Field ---

constexpr std::size_t k_field_columns = 17, k_field_rows = 13;

}  // namespace

std::optional<Figure> mfig_dms_scale(FigureContext& ctx, bool split) {
  const Answer& answer = *ctx.answer;
  std::optional<double> degrees, minutes, seconds, decimal;
  std::string hemisphere;
  if (split) {
    degrees = engine_answer_number(answer, "degrees");
    minutes = engine_answer_number(answer, "minutes");
    seconds = engine_answer_number(answer, "seconds");
    decimal = engine_si_find(answer.si, "decimal");
    hemisphere = figkit_value_text(answer.values, "hemisphere").value_or("");
  } else {
    degrees = mfig_answer_number(ctx, "degrees");
    minutes = mfig_answer_number(ctx, "minutes");
    seconds = engine_si_find(answer.si, "seconds");
    decimal = engine_answer_number(answer, "decimal");
    hemisphere = engine_ctx_input_text(ctx, "hemisphere").value_or("");
  }
  if (!degrees || !minutes || !seconds || !decimal) return std::nullopt;
  if (!(std::fabs(*minutes) < 60) || !(*seconds >= 0 && *seconds < 60.5)) return std::nullopt;
  const double d = std::fabs(*degrees), m = std::fabs(*minutes), s = *seconds;
  std::optional<double> radians;
  if (!split) {
    radians = engine_answer_number(answer, "radians");
    if (!radians) return std::nullopt;
  }

  FigCanvas canvas{{}, k_scale_width, k_scale_height};
  // The degree, in minutes.
  nested_scale(canvas, k_top_y, 98, "′");
  scale_marker(canvas, ((s / 60 + m) / 60) * k_scale_length + k_scale_left, k_top_y);
  const std::string range = mfig_num6(d) + "° to " + mfig_num6(d + 1) + "° (ticks every 5 minutes)";
  figkit_text_in_bounds(canvas, 40, 52, "start", k_bold_text, range);
  // The decimal angle as the user gave it when it was given: six digits may round 179.999999 up to a whole
  // degree the split then contradicts.
  const auto angle_text = [&](double x) { return split ? explain_given_number_text(x, 6) + "°" : mfig_fmt_num(x); };
  // The seconds with every digit the answer (or the user) wrote: 59.999964, not 59.99996; a tiny one in
  // plain digits as the answer writes it (0.000036, not 3.6 × 10⁻⁵).
  std::string s_text = explain_given_number_text(s, 6);
  if (s > 0 && s < 1e-4) s_text = json_write(Json(s));
  // The signed decimal against the whole split, its side by hemisphere or, without one, by sign.
  const std::string dms = std::string(hemisphere.empty() && *decimal < 0 ? "-" : "") + mfig_num6(d) + "° " +
                          mfig_num6(m) + "′ " + s_text + "″" + (hemisphere.empty() ? "" : " " + hemisphere);
  const std::string reading = angle_text(*decimal) + " = " + dms;
  // Beside the range when both fit on the row, else on a row of its own above it.
  const bool one_row =
      k_scale_left + fig_class_text_width(range, k_bold_text) + 16 + fig_class_text_width(reading, k_value_text) <=
      k_scale_right;
  figkit_text_in_bounds(canvas, 480, one_row ? 52 : 32, "end", k_value_text, reading);
  // The minute that the bottom scale enlarges, linked from below the top scale's labels.
  figkit_dashed_link(canvas.body, m / 60 * k_scale_length + k_scale_left, k_scale_left, 104);
  figkit_dashed_link(canvas.body, (m + 1) / 60 * k_scale_length + k_scale_left, k_scale_right, 104);
  // The minute, in seconds.
  nested_scale(canvas, k_bottom_y, 188, "″");
  const double sx = s / 60 * k_scale_length + k_scale_left;
  scale_marker(canvas, sx, k_bottom_y);
  // Near an end of the scale the value stands beside the dashed link that comes down there, not on it.
  const std::string seconds_text = s_text + "″";
  const double half = fig_class_text_width(seconds_text, k_value_text) / 2 + 4;
  if (sx + half > k_scale_right)
    figkit_text_in_bounds(canvas, sx - 10, 150, "end", k_value_text, seconds_text);
  else if (sx - half < k_scale_left)
    figkit_text_in_bounds(canvas, sx + 10, 150, "start", k_value_text, seconds_text);
  else
    figkit_text_in_bounds(canvas, sx, 150, "middle", k_value_text, seconds_text);
  figkit_text_in_bounds(canvas, 40, 216, "start", k_bold_text, "within minute " + mfig_num6(m) + "′: seconds 0 to 60");
  figkit_text_in_bounds(canvas, 480, 240, "end", k_value_text, dms);

  if (split) {
    const std::string caption = "The angle " + angle_text(*decimal) + " on two nested scales: the whole degree " +
                                mfig_num6(d) + "° divided into minutes, then minute " + mfig_num6(m) +
                                "′ divided into seconds. Returned: " + mfig_num6(d) + "° " + mfig_num6(m) + "′ " +
                                s_text + "″ " + hemisphere + ".";
    return figkit_model_figure(ctx, "scale", "Decimal degrees split into degrees, minutes and seconds", caption,
                               canvas.body, k_scale_height);
  }
  const std::string caption = "The angle " + mfig_num6(d) + "° " + mfig_num6(m) + "′ " + s_text + "″ " +
                              hemisphere +
                              " (inputs) on nested scales: the position within the degree (top), the seconds within "
                              "the minute (bottom), and the returned decimal value " +
                              mfig_fmt_num(*decimal) + " (" + mfig_num6(*radians) + " rad).";
  return figkit_model_figure(ctx, "scale", "Degrees, minutes and seconds as one decimal angle", caption, canvas.body,
                             k_scale_height);
}

namespace {

// The meaning of an input or output of the capability, up to any bracket; the symbol when it has none.
std::string meaning_of(const FigureContext& ctx, std::string_view symbol) {
  std::string meaning;
  if (const Capability* cap = pack_capability(*ctx.model, ctx.key)) {
    for (const InputSpec& s : cap->inputs)
      if (s.symbol == symbol) meaning = fig_meaning_read(*cap, s.meaning);
    for (const OutputSpec& s : cap->outputs)
      if (s.symbol == symbol) meaning = fig_meaning_read(*cap, s.meaning);
  }
  const std::string trimmed(unicode::trim_white_space(std::string_view(meaning).substr(0, meaning.find('('))));
  return trimmed.empty() ? std::string(symbol) : trimmed;
}

}  // namespace

// An input's axis named as a person reads it: its meaning's head, with the unit the axis counts in (a
// length in metres); the symbol where the input declares no meaning.
std::string mfig_input_axis_label(const FigureContext& ctx, std::string_view symbol) {
  bool length = false;
  if (const Capability* cap = pack_capability(*ctx.model, ctx.key))
    for (const InputSpec& s : cap->inputs) length = length || (s.symbol == symbol && s.kind == "length");
  return fig_capitalize(meaning_of(ctx, symbol)) + (length ? " (m)" : "");
}

std::optional<Figure> mfig_arc_scale_field(FigureContext& ctx, const FieldArguments& args) {
  const Answer& answer = *ctx.answer;
  const auto x = engine_si_find(answer.si, args.x_input), y = engine_si_find(answer.si, args.y_input);
  const auto value = engine_answer_number(answer, args.output);
  if (!x || !y || !value) return std::nullopt;

  double x0, x1, y0, y1;
  if (ctx.key == "orv_meridian_arc") {
    // Fixed latitude bounds, widened to take in the stated latitudes.
    x0 = std::fmin(args.a0, *x);
    x1 = std::fmax(args.a1, *x);
    y0 = std::fmin(args.b0, *y);
    y1 = std::fmax(args.b1, *y);
  } else {
    x0 = args.a0 * *x;
    x1 = args.a1 * *x;
    y0 = args.b0 * *y;
    y1 = args.b1 * *y;
  }
  if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;

  std::vector<double> xs, ys;
  for (std::size_t k = 0; k < k_field_columns; ++k)
    xs.push_back(k + 1 == k_field_columns ? x0 + (x1 - x0) : x0 + (x1 - x0) * static_cast<double>(k) / 16);
  for (std::size_t j = 0; j < k_field_rows; ++j) ys.push_back(y0 + (y1 - y0) * static_cast<double>(j) / 12);

  std::vector<std::vector<std::optional<double>>> columns;
  std::size_t values = 0;
  double smallest = std::numeric_limits<double>::infinity(), largest = -smallest;
  for (const double xk : xs) {
    std::vector<std::optional<double>>& column = columns.emplace_back();
    for (const double yj : ys) {
      const std::optional<Answer> cell = engine_resolve_numbers(ctx, {{args.x_input, xk}, {args.y_input, yj}});
      column.push_back(cell ? engine_answer_number(*cell, args.output) : std::nullopt);
      if (!column.back()) continue;
      ++values;
      smallest = std::min(smallest, *column.back());
      largest = std::max(largest, *column.back());
    }
  }
  if (values < 6) return std::nullopt;
  const std::size_t blanks = k_field_columns * k_field_rows - values;

  const std::string unit = args.unit.empty() ? std::string() : " " + std::string(args.unit);
  // The output's values read in plain grouped digits, with a unit (a length in metres) or without (a scale).
  // A program identifier ("ground_distance") is named by its meaning there, a plain name ("distance") as itself.
  const std::string named = args.output.find('_') == std::string_view::npos
                                ? std::string(args.output)
                                : fig_capitalize(meaning_of(ctx, args.output));
  const std::string note = named + " = " + mfig_measure6(*value) + unit;
  const std::string body = figkit_heat_grid(xs, ys, columns, *x, *y, mfig_input_axis_label(ctx, args.x_input),
                                            mfig_input_axis_label(ctx, args.y_input), note, args.unit);
  if (body.empty()) return std::nullopt;

  const std::string output(args.output), x_name(args.x_input), y_name(args.y_input);
  const std::string blank_note =
      blanks > 0 ? "; " + std::to_string(blanks) + " blank cells are inputs the capability refuses" : std::string();
  // The sentence opens in words; the symbols follow in brackets, as the marked values name them.
  const std::string caption =
      fig_capitalize(meaning_of(ctx, args.output)) + " (" + output + ") over " + meaning_of(ctx, args.x_input) +
      " (" + x_name + ") from " + mfig_num6(x0) + " to " + mfig_num6(x1) + " and " + meaning_of(ctx, args.y_input) + " (" + y_name + ") from " +
      mfig_num6(y0) + " to " + mfig_num6(y1) + ": each of the " + std::to_string(k_field_columns) + " × " +
      std::to_string(k_field_rows) + " cells is one run of the model, shaded by its value (faint " +
      mfig_measure6(smallest) + unit + " to strong " + mfig_measure6(largest) + unit + ")" + blank_note + ". Marked: " + x_name +
      " = " + mfig_num6(*x) + ", " + y_name + " = " + mfig_num6(*y) + ", " + output + " = " + mfig_measure6(*value) +
      ".";
  // The title in words: the meanings, not the symbols the caption names.
  const std::string title = fig_capitalize(meaning_of(ctx, args.output)) + " over " + meaning_of(ctx, args.x_input) +
                            " and " + meaning_of(ctx, args.y_input);
  return figkit_model_figure(ctx, "field", title, caption, body, k_canvas_height);
}

// --- Routes ---

std::optional<Figure> mfig_dms_scale_split(FigureContext& ctx) { return mfig_dms_scale(ctx, true); }
std::optional<Figure> mfig_dms_scale_join(FigureContext& ctx) { return mfig_dms_scale(ctx, false); }

std::optional<Figure> mfig_meridian_arc_field(FigureContext& ctx) {
  return mfig_arc_scale_field(ctx, {"lat2", "lat1", "distance", "m", 0, 90, 0, 90});
}
std::optional<Figure> mfig_map_scale_from_distances_field(FigureContext& ctx) {
  return mfig_arc_scale_field(ctx, {"map_distance", "ground_distance", "scale", "", 0.5, 1.5, 0.5, 1.5});
}
std::optional<Figure> mfig_map_scale_ground_distance_field(FigureContext& ctx) {
  return mfig_arc_scale_field(ctx, {"map_distance", "scale", "ground_distance", "m", 0.5, 1.5, 0.5, 1.5});
}

}  // namespace telvar::model
