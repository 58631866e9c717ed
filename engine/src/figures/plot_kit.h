// The small drawing operations of every figure body on the 520-wide canvas: axes of the plot frame
// (style.h) with ticks, grid, frame and labels; the clip to the frame; the note above the plot; single
// marks; text kept inside the canvas; sampled ranges; the heat grid; and readers of the answer's values.
// Each appends to a body the caller owns or returns values.
//
// --- Axes ---
// --- Marks and texts ---
// --- Heat grid ---
// --- Answer values ---
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "solve/answer.h"
#include "style.h"
#include "text_width.h"

namespace telvar {

// --- Axes ---

// A value v maps to from + (to - from) * (v - low) / (high - low), in log10 on a logarithmic axis.
struct FigAxis {
  double low = 0.0;
  double high = 1.0;
  double from = 0.0;
  double to = 0.0;
  bool logarithmic = false;
  bool whole = false;  // every value on it is a whole number (a count): ticks step by 1 at least
};

double fig_axis_map(const FigAxis& axis, double v);

// v clamped to the finite doubles (NaN stays NaN): the end of a range pushed past the largest double.
double fig_finite_clamp(double v);
// (v - low) / (high - low), on halves where a difference passes the largest double.
double fig_fraction_of(double v, double low, double high);
// low + i * (high - low) / n, by std::lerp where that passes the largest double.
double fig_between(double low, double high, double i, double n);
// from + factor * (to - from) for factors from 0 up to about 2, on halves where the difference passes the
// largest double, clamped to the finite doubles.
double fig_beyond(double from, double to, double factor);

// An empty range moved apart on both sides: by 1 around 0, else by a tenth of |low| (by |low| where a tenth
// rounds away). Ends stay finite: neither passes the largest double. A range wider than the largest double
// is kept; the axes measure it on halves.
void fig_range_pad(double& low, double& high);
// Both ends moved out by that fraction of the span, as far as the largest double.
void fig_range_widen(double& low, double& high, double fraction);

// An axis across the plot frame, left to right, and one up it, bottom to top.
constexpr FigAxis fig_axis_across(double low, double high, bool logarithmic = false) {
  return {low, high, k_plot_frame.left, k_plot_frame.right, logarithmic};
}
constexpr FigAxis fig_axis_up(double low, double high, bool logarithmic = false) {
  return {low, high, k_plot_frame.bottom, k_plot_frame.top, logarithmic};
}

// Steps of 1, 2 or 5 times a power of ten, about five of them, at most 12 ticks, never below 1 on a whole
// axis; powers of ten on a logarithmic axis.
std::vector<double> figkit_axis_ticks(const FigAxis& axis);

// A tick's text: whole numbers from 10000 to below 1e9 in plain digits grouped by commas as the answer
// panel groups them ("25,000", "12,000,000"), the rest with 4 significant digits.
std::string fig_tick_text(double t);

// One tick: its place in pixels along the axis and its text.
struct FigTick {
  double at = 0.0;
  std::string text;
};

// The ticks at those values along the axis, each text with as many significant digits (4 or more) as
// tell neighbours apart; a logarithmic axis keeps 4.
std::vector<FigTick> figkit_tick_marks(const FigAxis& axis, std::span<const double> at);

// The grid lines and texts of the ticks below the plot: each text centred under its tick but kept on the
// canvas, and only every second (third, ...) one written when neighbours would run into each other.
void figkit_x_ticks(std::string& body, std::span<const FigTick> ticks);
// The grid lines and texts of the ticks left of the plot, ending at x 90; with an axis title beside them
// the texts are drawn smaller when the widest would run into it.
void figkit_y_ticks(std::string& body, std::span<const FigTick> ticks, bool titled);

// The parameters t0 <= t1 along the segment (x1, y1, x2, y2), within [0, 1], of its part inside the box;
// none when the segment misses the box.
std::optional<std::pair<double, double>> fig_segment_clip(const std::array<double, 4>& s, double left, double top,
                                                          double right, double bottom);
// Whether the segment (x1, y1, x2, y2) passes through the box.
bool fig_segment_crosses(const std::array<double, 4>& s, double left, double top, double right, double bottom);
// How far the point lies from the box (left, top, right, bottom): 0 inside it. A label nearer another
// mark than its own reads as that mark's.
double fig_box_gap(const std::array<double, 4>& box, double x, double y);
// Whether two boxes (left, top, right, bottom) overlap once `air_x` and `air_y` pixels are added round the
// first; boxes that only touch do not.
bool fig_boxes_overlap(const std::array<double, 4>& a, const std::array<double, 4>& b, double air_x = 0,
                       double air_y = 0);

// The centre of a text box (half width hw, half height hh) beside a segment, just clear of it: moved out
// along the segment's normal from its middle, on the upper side first, then the lower, then from 0.38,
// 0.62, 0.28 and 0.72 of the way along and on to its ends, then a little farther out; the first whose
// box keeps 7 pixels from every other line (so it never reads as theirs), crosses none of the lines and
// keeps 5 pixels across and 2 down from every box taken (left, top, right, bottom), else the first merely
// off the lines with that air round the boxes, else off the lines and the boxes, else the first off the
// boxes with that air, else the first off the boxes. The upper side of the middle when none is free.
std::array<double, 2> figkit_beside_segment(const std::array<double, 4>& segment, double hw, double hh,
                                            std::span<const std::array<double, 4>> lines,
                                            std::span<const std::array<double, 4>> taken);

// A text (an axis title, a key row, a tick's name, the note above the plot) as it is drawn in `room`
// pixels of the font: whole when it fits, else cut at a word by fig_cut_at_word; a first word wider than
// the room is cut inside it, for the text stays in its room.
std::string figkit_cut_to_width(std::string_view text, FigFont font, double room);

// The width of the canvas every figure body is drawn on, and the height of one with a single plot.
inline constexpr double k_canvas_width = 520;
inline constexpr double k_canvas_height = 340;
// The baselines under the plot frame: the row of tick labels; names on two lines a tick text's height
// apart, the first a little above the tick row so that the second keeps clear of the axis title; and the
// axis title.
inline constexpr double k_x_tick_baseline = k_plot_frame.bottom + 20;
inline constexpr double k_x_name_first_baseline = k_x_tick_baseline - 4;
inline constexpr double k_x_name_line_step = 14;
inline constexpr double k_x_title_baseline = k_plot_frame.bottom + 48;
// How far inside the plot frame's edges a box or a text placed within the plot keeps.
inline constexpr double k_frame_inset = 4;
// The column of the turned axis title at the canvas's left edge, which the title below the plot keeps
// clear of.
inline constexpr double k_y_title_column = 24;
// The room of the axis title below the plot beside a turned one.
inline constexpr double k_x_title_room = k_canvas_width - 4 - k_y_title_column;
// The room of the note above the plot: from the turned title's column to the canvas's right edge.
inline constexpr double k_top_note_room = k_canvas_width - 4 - k_y_title_column;
// The room of the turned axis title, along the canvas's side.
inline constexpr double k_y_title_room = 2 * (k_plot_frame.centre_y() - 4);
// The turned axis title's baseline, up the canvas's left edge, and the right end of the tick labels
// before the plot.
inline constexpr double k_y_title_baseline = 16;
inline constexpr double k_y_tick_end = k_plot_frame.left - 6;
// The baseline of the row of keys above the plot (a legend or a shade's range), right of the note.
inline constexpr double k_key_row_baseline = 37;

// The axis title up the canvas's left edge, turned, centred beside the plot and cut to its room; nothing
// for an empty title.
void figkit_y_title(std::string& body, std::string_view title);
// One key of the row above the plot: a swatch of the class at x and the label after it.
void figkit_key_row_entry(std::string& body, std::string_view class_name, double x, std::string_view label);

// The axis title below the plot: centred under it, moved sideways to stay on the canvas (and clear of
// the turned title's column when there is one) when it fits there, else cut to it.
void figkit_x_title(std::string& body, std::string_view title, bool beside_y_title = false);

// Grid lines and tick labels of the given axes, the frame, the axis labels and the note.
void figkit_axes(std::string& body, const std::optional<FigAxis>& x, const std::optional<FigAxis>& y,
                 std::string_view x_label, std::string_view y_label, std::string_view note);

// --- Marks and texts ---

// Opens a group of marks clipped to the plot frame (clip id "CLIPID"); the caller closes it with "</g>".
void figkit_clip_to_frame(std::string& body);
// The plot frame's outline.
void figkit_frame_rect(std::string& body);
void figkit_top_note(std::string& body, std::string_view note);
void figkit_key_dot(std::string& body, double x, double y);
// An opaque plate in the card's colour over the box (left, top, right, bottom), for a value written on
// lines that would strike it through.
void figkit_value_plate(std::string& body, const std::array<double, 4>& box);
// A value of half width hw centred on (cx, cy + 3.4) in the legend font, plated where one of the lines
// strikes it through (chords crossing on every side of an edge leave no place beside it off them).
void figkit_plate_if_struck(std::string& body, std::span<const std::array<double, 4>> lines, double cx, double cy,
                            double hw);
void figkit_polyline(std::string& body, double x1, double y1, double x2, double y2);
// A dashed line from (x1, top) down to (x2, 170).
void figkit_dashed_link(std::string& body, double x1, double x2, double top = 84);

// The drawing surface of a model figure.
struct FigCanvas {
  std::string body;
  double width = k_canvas_width;
  double height = k_canvas_height;
};

// One text element shifted sideways (by its width) and clamped in y to stay on the canvas.
void figkit_text_in_bounds(FigCanvas& canvas, double x, double y, std::string_view anchor,
                           std::string_view class_name, std::string_view text);

// A text for a centred place kept within `room` pixels, so that texts of panels side by side never run
// into one line: whole when it fits, else broken after its commas (then at blanks) into lines, a part
// wider than the room alone on its line.
std::vector<std::string> figkit_centred_break(double room, std::string_view class_name, std::string_view text);
// The lines centred on x, 16 pixels apart from the baseline y.
void figkit_write_centred_lines(FigCanvas& canvas, double x, double y, std::string_view class_name,
                                std::span<const std::string> lines);

// n values from a to b, evenly or (when asked and both are positive) geometrically spaced.
std::vector<double> figkit_sample_range(double a, double b, std::size_t n, bool geometric);

// --- Heat grid ---

// rows[i][j] is the value at x_grid[i], y_grid[j]; empty when nothing is present or a grid has fewer than
// two values. The note is drawn above the plot, the marker as a ringed dot; the shade key gives its values in
// `unit` when one is given.
std::string figkit_heat_grid(std::span<const double> x_grid, std::span<const double> y_grid,
                             std::span<const std::vector<std::optional<double>>> rows, double marker_x,
                             double marker_y, std::string_view x_label, std::string_view y_label,
                             std::string_view note, std::string_view unit = {});

// --- Answer values ---

// The first value of that name as a list of finite numbers (a non-empty array of them only).
std::optional<std::vector<double>> figkit_value_numbers(std::span<const AnswerValue> values,
                                                        std::string_view name);
// The first value of that name as text: yes/no, 6 significant digits, the string, compact JSON of a list.
std::optional<std::string> figkit_value_text(std::span<const AnswerValue> values, std::string_view name);

// A JSON number whose text reads as a finite float.
std::optional<double> fig_json_finite(const Json& value);

}  // namespace telvar
