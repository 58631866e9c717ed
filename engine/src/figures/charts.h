// The charts that several figure kinds share, drawn on the standard plot area: the line chart with its
// path data and legend, and the grouped bar chart.
//
// --- Ranges ---
// --- Line chart ---
// --- Bar chart ---
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plot_kit.h"

namespace telvar {

// --- Ranges ---

// Ranges around the extremes with one data unit as long across as up on the standard plot area: the larger
// extent (NaN extents passed over, at least 1e-300) plus 8 per cent each side, each range then padded.
struct FigPlaneRanges {
  double x_low, x_high, y_low, y_high;
};
FigPlaneRanges fig_equal_scale_ranges(double x_min, double x_max, double y_min, double y_max);

// --- Line chart ---

struct FigPoint {
  double x = 0.0;
  double y = 0.0;
};

// Series i draws in the colour classes of i modulo 4; an absent point is a gap.
struct FigLineSeries {
  std::string name;
  std::vector<std::optional<FigPoint>> points;
};

// Shaded bands along x: runs of equal labels; entries come in increasing x.
struct FigBandEntry {
  double x = 0.0;
  std::optional<std::string> label;
};

struct FigLegendEntry {
  std::string label;
  std::string class_name;
};

// Path data over the two axes; the pen lifts at gaps, at values a logarithmic axis cannot show, at
// non-finite positions and at jumps across zero taller than 60 per cent of the plot.
std::string fig_path_data(std::span<const std::optional<FigPoint>> points, const FigAxis& x, const FigAxis& y);

// The last four labelled entries, right-aligned along the top edge and cut shorter together when the
// row would run past the canvas. Returns the left edge of the row.
double fig_legend(std::string& body, std::span<const FigLegendEntry> entries);

// How the x axis of a line chart counts: in separate steps (whole numbers ticked as such, a log axis
// padded around its ends, every point marked) and on a logarithmic scale where the span allows it.
struct FigLineChartX {
  bool discrete = false;
  bool logarithmic = false;
};
std::string fig_line_chart(std::span<const FigLineSeries> series, std::span<const FigBandEntry> bands,
                           double x_low, double x_high, std::string_view x_label, std::string_view y_label,
                           const std::optional<FigPoint>& mark, std::string_view mark_label,
                           std::string_view headline, FigLineChartX x_kind);

// --- Bar chart ---

struct FigBarSeries {
  std::string name;
  std::vector<std::optional<double>> values;  // by category position
};

// The room under each named bar of a chart of n categories, in pixels: a bar's slot (several where only
// every k-th bar is named) less a gap to its neighbours' names.
double fig_bar_name_room(std::size_t n);
// The room of a name when the named bars' names alternate between two lines, each as wide as two named
// bars' slots.
double fig_bar_name_wide_room(std::size_t n);
// A bar's name as it is drawn under the bar in `room` pixels of the tick font: whole on one line where it
// fits, else broken between words onto two lines, the second cut at a word with "…" where it still does
// not fit (a first word wider than the room is cut alone). The caption beside the chart names each bar in
// full.
std::vector<std::string> fig_bar_name_lines(std::string_view name, double room);

// Grouped bars over the categories on a value axis that always shows 0, or a logarithmic one past four
// decades; empty when there is nothing to draw. With one series, highlighted categories stand out.
std::string fig_bar_chart(std::span<const std::string> categories, std::span<const FigBarSeries> series,
                          std::span<const std::size_t> highlighted, std::string_view x_label,
                          std::string_view y_label, std::string_view note);

std::string fig_bars_one_highlight(std::span<const std::string> categories, const FigBarSeries& series,
                                   std::optional<std::size_t> highlighted, std::string_view x_label,
                                   std::string_view y_label, std::string_view note);

}  // namespace telvar
