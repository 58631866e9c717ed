// The model's plot frame: a record that maps data into the standard plot area (the engine's
// k_plot_frame on the 520 x 340 canvas), the marks drawn into it (lines, dashed lines, dots, a labelled marker), the
// legend, and the finish step that writes grid, ticks, frame, axis labels, the clipped data layer, the
// overlay and the legend as one body. The engine's document builder wraps that body (figkit_model_figure).
// Texts are written by the engine's fig_text_content_to, cut by figkit_cut_to_width; coordinates go through
// fig_fragment (one decimal).
//
// --- Plot area and palette ---
// --- Frame ---
// --- Drawing ---
// --- Finish ---
// --- Small texts ---
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/values.h"
#include "figures/text_width.h"
#include "solve/request.h"

namespace telvar::model {

// --- Plot area and palette ---

// The plot area and the colour classes are the engine's (figures/style.h): `k_plot_frame`, and palette
// slot i of a family is `k_line_colours.series(i)`, `k_dot_colours`, `k_bar_colours` (legend keys) or
// `k_band_colours` (filled shapes), slots taken modulo 4.

// --- Frame ---

// One axis: the engine's axis record plus the flag that its data are whole numbers (ticks then step by
// at least 1).
struct PlotAxis : FigAxis {
  bool whole = false;
  // A longitude axis drawn unwrapped across 180° (a path from 170° to −160° runs on to 200°): its ticks
  // read as longitudes, 190 as −170.
  bool longitude = false;
};

struct LegendEntry {
  std::string label;
  std::size_t slot = 0;
};

struct MfigPoint {
  double x = 0.0;
  double y = 0.0;
};

struct PlotFrame {
  std::string body;                               // the data layer, drawn inside the clip rectangle
  std::vector<LegendEntry> legend;                // in order of first registration
  std::string overlay;                            // drawn above the data layer, not clipped
  std::optional<std::vector<std::string>> categories;  // x labels at 1, 2, ... instead of numeric ticks
  PlotAxis x;
  PlotAxis y;
  // The segments of the lines drawn so far, in pixels (x1, y1, x2, y2), and the boxes of the texts placed
  // over the plot (left, top, right, bottom), so that a label can keep off them.
  std::vector<std::array<double, 4>> strokes;
  std::vector<std::array<double, 4>> text_boxes;
  // The boxes of the dots and markers a builder asks its labels to keep off (pixels, as text_boxes), and
  // the leaders of mfig_text_near, which no later leader crosses.
  std::vector<std::array<double, 4>> marks;
  std::vector<std::array<double, 4>> leaders;
  // The boxes of the dots drawn (the legend box keeps off them), and the legend box's corner once it has
  // been reserved before the labels were placed.
  std::vector<std::array<double, 4>> dots;
  std::optional<std::array<double, 2>> legend_at;
};

// A place for a text: its anchor point in pixels and its anchor ("start", "middle", "end").
struct MfigPlace {
  double x = 0.0;
  double y = 0.0;
  std::string_view anchor;
};

// A frame with the given data ranges over the standard plot area, both axes linear and not whole.
PlotFrame mfig_frame_over(double x_lo, double x_hi, double y_lo, double y_hi);

// Smallest and largest finite value; nothing when none is finite.
std::optional<std::pair<double, double>> mfig_finite_range(std::span<const double> values);

// A linear frame over the finite values, padded 4 % across and 8 % up (a single value widened first);
// nothing when either list has no finite value.
std::optional<PlotFrame> mfig_linear_frame(std::span<const double> xs, std::span<const double> ys,
                                           bool y_includes_zero);

// --- Drawing ---

// A point the frame can draw: finite, and x > 0 on a logarithmic x axis.
bool mfig_drawable(const PlotFrame& frame, double x, double y);
double mfig_px(const PlotFrame& frame, double x);
double mfig_py(const PlotFrame& frame, double y);

// "M" at the first drawable point and again after any point that is not, "L" between; one decimal;
// no trailing blank. Empty when nothing is drawable.
std::string mfig_path_data(const PlotFrame& frame, std::span<const MfigPoint> points);

// Nothing for an empty label or one already listed (the first slot stays).
void mfig_legend_add(PlotFrame& frame, std::string_view label, std::size_t slot);

// Each registers its label even when nothing could be drawn.
void mfig_frame_line(PlotFrame& frame, std::span<const MfigPoint> points, std::size_t slot, std::string_view label);
void mfig_frame_dashed_line(PlotFrame& frame, std::span<const MfigPoint> points, std::size_t slot,
                            std::string_view label);
// Dots of radius 3.2 for the drawable points among the first 400.
void mfig_frame_dots(PlotFrame& frame, std::span<const MfigPoint> points, std::size_t slot, std::string_view label);
// Records the segments between drawable neighbours of a line drawn into the frame (and from the last
// point back to the first for a closed shape), for the labels placed after it.
void mfig_keep_strokes(PlotFrame& frame, std::span<const MfigPoint> points, bool closed);
// Pixels of air kept across between two texts side by side, that they do not read as one: about a third
// of a digit ("z = 43.1z = 50.44").
inline constexpr double k_text_air = 3;
// What a text placed keeps off besides the texts placed so far, and how.
struct MfigKeepOff {
  bool lines = true;          // the drawn lines
  bool marks = true;          // the kept marks
  bool dots = false;          // the dots drawn
  double text_air = k_text_air;  // across, beside another text
  bool sides = true;          // the plot's left and right, not only its top and bottom
};
// The first of the places where the text stays inside the plot, off what `keep` names and off the texts
// placed so far; none when every one is taken.
std::optional<MfigPlace> mfig_free_place(const PlotFrame& frame, std::span<const MfigPlace> places,
                                         std::string_view text, FigFont font, const MfigKeepOff& keep = {});
// The box (left, top, right, bottom, pixels) of a text written at the place: capitals above the baseline
// and descenders below it.
std::array<double, 4> mfig_text_box(const MfigPlace& place, std::string_view text, FigFont font);
// Records the box of a text written at the place, for the labels placed after it.
void mfig_keep_text_box(PlotFrame& frame, const MfigPlace& place, std::string_view text, FigFont font);
// <text class="{class}" x="{:.1}" y="{:.1}" text-anchor="{anchor}">{escaped text}</text>
void mfig_append_text(std::string& out, std::string_view class_name, double x, double y, std::string_view anchor,
                      std::string_view text);
// A ring and its text beside the point: right of it when it fits, else left, else centred; above the
// point (below it near the top), or on the other side and height when that keeps it off the drawn lines.
// Where every place near enough lies on a line or a kept mark, one off the lines over a mark (a dot, which
// the text is written over) comes before one struck through by a line.
// A label over a shaded surface takes fig_on_shade(k_mark_text), the text colour that holds on its cells.
// The places tried lie at most `reach` pixels above or below the first one, and as far sideways.
// A wider `room` text, when given, is the one placed and kept off later labels, and `text` is written at
// its place: panels that show different values at one point so keep their other labels alike.
void mfig_frame_label(PlotFrame& frame, double x, double y, std::string_view text,
                      std::string_view class_name = k_mark_text, double reach = 72, std::string_view room = {});
// Keeps the place of a marker (the ring of mfig_frame_label) at the data point, for the labels placed before
// the marker itself is drawn: none of them lies under it.
void mfig_keep_marker(PlotFrame& frame, double x, double y);
// The segment from the edge of a mark of radius r at the pixel (px, py) to the nearest point of the box
// (left, top, right, bottom), when the box lies farther from the mark than 0.9 of its own height (the gap
// a reader still pairs with the mark); else none.
std::optional<std::array<double, 4>> mfig_leader_to(double px, double py, double r, const std::array<double, 4>& box);
// A leader (kop-ld) from the edge of a mark of radius r at the pixel (px, py) to the nearest point of the
// text placed last, when that text lies farther from the mark than its own height.
void mfig_leader(PlotFrame& frame, double px, double py, double r);

// Places the legend box now, among the lines and dots drawn so far, and keeps it as a mark, so that the
// labels placed after it keep off it; the finish step draws it there. Nothing for a legend written above
// the plot.
void mfig_reserve_legend(PlotFrame& frame);

// --- Finish ---

// Ticks of one axis: 1-2-5 steps (at least 1 on a whole axis); on a logarithmic axis spanning at most two
// powers of ten the 1, 2, 5 multiples inside it, else powers of ten.
std::vector<double> mfig_axis_ticks(const PlotAxis& axis);

// The whole plot body; the frame is consumed. Labels are cut to 56 (x), 32 (y) and 44 (note) characters.
std::string mfig_frame_finish(PlotFrame frame, std::string_view x_label, std::string_view y_label,
                              std::string_view note);

// --- Small texts ---

// The 6- and 4-digit texts of figures: explain_number_text (from 1e-4 to below 1e9 in plain digits, the
// whole part grouped by commas: "12,000", "5,585.81", "0.5") after a magnitude below 1e-12 has been made 0.
std::string mfig_num(double x, unsigned digits);
inline std::string mfig_num6(double x) { return mfig_num(x, 6); }
inline std::string mfig_num4(double x) { return mfig_num(x, 4); }
// A length or an area for a caption, key or legend: the same text as mfig_num.
inline std::string mfig_measure(double x, unsigned digits) { return mfig_num(x, digits); }
inline std::string mfig_measure6(double x) { return mfig_measure(x, 6); }
inline std::string mfig_measure4(double x) { return mfig_measure(x, 4); }
// A length in metres or an area in square metres with its unit, in the unit a person picks for its size
// (mm, m, km; cm², m², ha, km²), so that neither a tiny nor a huge one needs a power of ten: 0.0757594 m
// is "75.7594 mm", 0.000246181 m² "2.46181 cm²", 12,308 km² stays in km². Values read side by side share
// one unit: `sized_by` (the largest of them) picks it.
std::string mfig_length_text(double metres, unsigned digits, double sized_by = 0);
std::string mfig_area_text(double square_metres, unsigned digits, double sized_by = 0);
// "R² = 0.98", the 6-digit text of a coefficient of determination; one that those digits would round up to
// 1 without being 1 is "R² > 0.999999": a caption never claims an exact fit the model did not return.
std::string mfig_r_squared_text(double r2);
// The 6-digit text and a degree sign.
std::string mfig_fmt_num(double x);
// A longitude as mfig_fmt_num writes it, brought into -180° .. 180° (a sample at -190° is at 170°).
std::string mfig_fmt_lon(double x);
// The fewest significant digits, from `fewest` (at most `most`), at which different values do not read
// alike as mfig_num writes them.
unsigned mfig_digits_telling_apart(std::span<const double> values, unsigned fewest, unsigned most);
// The significant digits, 6 or more (up to 15), that keep different values from reading alike: 100.000005
// and 100.000014 are not both "100.00001".
inline unsigned mfig_apart_digits(std::span<const double> values) { return fig_apart_digits(values); }
// "[1, 2.5, 0, 1234567]" with 6-digit texts, or more where two different values would read alike; no
// grouping commas, which inside a list would split a number in two.
std::string mfig_number_list_text(std::span<const double> values);
// A JSON array of the numbers for a re-solve; a value that is not finite becomes null.
InputValue mfig_floats_to_json(std::span<const double> values);

}  // namespace telvar::model
