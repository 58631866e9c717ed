/*
 * Maps values to canvas pixels and appends the shared SVG pieces of a plot (ticks, titles, frame,
 * key, marks, heat cells) to a body string. An axis carries its value range and its pixel range;
 * tick values are chosen from it, spelled so that neighbours differ, then placed by the same
 * mapping as the data. SVG paints in document order, so the order of the append calls decides what
 * lies on top. The range helpers fall back on halved values, because the difference of two finite
 * doubles can overflow. The last functions read numbers and texts out of an answer's JSON values.
 */
#include "plot_kit.h"

// --- Axes ---
// --- Marks and texts ---
// --- Heat grid ---
// --- Answer values ---

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numeric>

#include "base/num.h"
#include "document.h"
#include "text_width.h"
#include "solve/explain.h"
#include "values.h"

namespace telvar {


// --- Axes ---

double fig_axis_map(const FigAxis& axis, double v) {
  // The map is linear between the two ends, after taking logarithms on a logarithmic axis, whose
  // values and bounds must therefore be positive. With low 0, high 10, from 100 and to 300, the
  // value 4 lands at 100 + 200 * 4 / 10 = 180. Values outside the range land outside the pixels;
  // nothing is clamped. The bounds must differ, or the division has no finite result.
  double low = axis.low, high = axis.high;
  if (axis.logarithmic) {
    v = std::log10(v);
    low = std::log10(low);
    high = std::log10(high);
  }
  const double offset = (axis.to - axis.from) * (v - low) / (high - low);
  // An offset that overflowed for a finite v is worked out again as a fraction, which is taken on
  // halves. An infinite v or a NaN has no place on the axis and passes through as a result that is
  // not finite.
  if (std::isfinite(offset) || !std::isfinite(v)) return axis.from + offset;
  return axis.from + (axis.to - axis.from) * fig_fraction_of(v, low, high);
}

double fig_finite_clamp(double v) {
  constexpr double big = std::numeric_limits<double>::max();
  // NaN is let through unchanged, so a caller still sees that there was no number; the infinities
  // become the largest finite doubles.
  return std::isnan(v) ? v : std::clamp(v, -big, big);
}

double fig_fraction_of(double v, double low, double high) {
  // The result is 0 at low and 1 at high, and goes below 0 or above 1 for a v outside them.
  const double part = v - low, whole = high - low;
  // Halving is exact for doubles this large, and the halves' differences stay finite.
  if (!std::isfinite(part) || !std::isfinite(whole)) return (v / 2 - low / 2) / (high / 2 - low / 2);
  return part / whole;
}

double fig_between(double low, double high, double i, double n) {
  // Multiplying before dividing keeps round steps round: step 3 of 10 between 0 and 1 is 3 / 10 =
  // 0.3, where three times 0.1 would give 0.30000000000000004. Only when the product overflows
  // does the interpolation take over, which never forms the full difference.
  const double step = i * (high - low);
  return std::isfinite(step) ? low + step / n : std::lerp(low, high, i / n);
}

double fig_beyond(double from, double to, double factor) {
  // A factor of 1 reaches the far end and more goes past it: from 0 to 10 with factor 1.1 gives
  // 11. On overflow the distance is taken on halves and doubled last, and the clamp turns a result
  // still too large into the largest double.
  const double step = factor * (to - from);
  if (std::isfinite(step)) return fig_finite_clamp(from + step);
  return fig_finite_clamp(from + 2 * (factor * (to / 2 - from / 2)));
}

void fig_range_pad(double& low, double& high) {
  // A range wider than the largest double is not empty: it is measured on halves where it is drawn.
  if (low < high) return;
  // Equal ends are moved apart so that the axis map has something to divide by: 5 and 5 become 4.5
  // and 5.5, while 0, which has no tenth of its own, becomes -1 and 1.
  double d = low == 0 ? 1.0 : std::fabs(low) * 0.1;
  // A tenth of the least doubles rounds away: the range then runs from 0.
  if (!(low - d < low + d)) d = std::fabs(low);
  low = fig_finite_clamp(low - d);
  high = fig_finite_clamp(high + d);
}

void fig_range_widen(double& low, double& high, double fraction) {
  const double span = high - low;
  // Both ends move outwards by the same share of the span: 0 to 100 with fraction 0.05 becomes -5
  // to 105.
  if (std::isfinite(fraction * span)) {
    low = fig_finite_clamp(low - fraction * span);
    high = fig_finite_clamp(high + fraction * span);
    return;
  }
  // Copies are needed because low is overwritten before high is worked out from it. Each end is
  // then reached from the opposite one, going 1 + fraction of the way.
  const double l = low, h = high;
  low = fig_beyond(h, l, 1 + fraction);
  high = fig_beyond(l, h, 1 + fraction);
}

namespace {

// The frame's position and size as attributes of a rectangle.
void frame_rectangle(std::string& body) {
  fig_fragment(body, " x=\"{:.0}\" y=\"{:.0}\" width=\"{:.0}\" height=\"{:.0}\"",
               {k_plot_frame.left, k_plot_frame.top, k_plot_frame.width(), k_plot_frame.height()});
}

int exponent_as_int(double e) {
  // Converting a double outside the range of int is undefined in C++, so the exponent is clamped
  // first; NaN, which no clamp would catch, becomes 0.
  if (std::isnan(e)) return 0;
  return static_cast<int>(std::clamp(e, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

std::vector<double> figkit_axis_ticks(const FigAxis& axis) {
  std::vector<double> ticks;
  if (axis.logarithmic) {
    // Only whole powers of ten inside the range are candidates, hence the lower exponent is
    // rounded up and the upper one down.
    const int e0 = exponent_as_int(std::ceil(std::log10(axis.low)));
    const int e1 = exponent_as_int(std::floor(std::log10(axis.high)));
    if (e1 < e0) {
      // No power of ten lies in the range, so one tick stands at the geometric mean, the middle of
      // a logarithmic axis: 2 to 8 gives sqrt(4) * 2 = 4.
      ticks.push_back(std::sqrt(axis.high / axis.low) * axis.low);
      return ticks;
    }
    long long n = static_cast<long long>(e1) - e0 + 1;
    if (n < 2) n = 1;
    // The stride keeps the ticks to six at most: 6 decades take every power, while 13 decades give
    // (13 + 5) / 6 = 3 and so the exponents 0, 3, 6, 9 and 12 when the first is 0.
    const long long s = std::max<long long>(1, (n + 5) / 6);
    for (long long e = e0; e <= e1; e += s) ticks.push_back(std::pow(10.0, static_cast<double>(e)));
    return ticks;
  }
  // A span past the largest double is measured on halves.
  const double span = axis.high - axis.low;
  const double raw = std::isfinite(span) ? span / 5 : (axis.high / 2 - axis.low / 2) / 2.5;
  // An empty or reversed range, or one with a NaN end, has no usable step and gets a single tick
  // at its low end.
  if (!(raw > 0) || !std::isfinite(raw)) {
    ticks.push_back(axis.low);
    return ticks;
  }
  // The raw step, a fifth of the span, is rounded to 1, 2, 5 or 10 times a power of ten. For 0 to
  // 37 it is 7.4, so p is 1, r is 7.4 and the step becomes 10, with ticks at 0, 10, 20 and 30.
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  const double r = raw / p;
  // A count has no half: a whole axis never ticks between two whole numbers.
  const double step = std::max(p * (r < 1.5 ? 1 : r < 3 ? 2 : r < 7 ? 5 : 10), axis.whole ? 1.0 : 0.0);
  // Ticks start at the first multiple of the step not below the low end. The small tolerance keeps
  // a last tick that rounding has pushed just past the high end, and the one on the next line
  // writes a sum that nearly cancels as a plain 0. The cap of 12 also ends the loop where the step
  // is too small to change t.
  for (double t = std::ceil(axis.low / step) * step;
       std::isfinite(t) && t <= axis.high + 1e-9 * step && ticks.size() < 12; t += step)
    ticks.push_back(std::fabs(t) < 1e-9 * step ? 0.0 : t);
  return ticks;
}


void figkit_x_ticks(std::string& body, std::span<const FigTick> ticks) {
  // Labels that would run off the canvas are moved inwards, but the grid lines stay at the ticks'
  // true places. The centres and half widths are kept so that crowding is judged on the labels as
  // they will be drawn.
  constexpr double k_gap = 8;
  std::vector<double> centres, halves;
  for (const FigTick& t : ticks) {
    const double half = fig_text_width(t.text, k_tick_font) / 2;
    halves.push_back(half);
    // The inner maximum keeps the upper bound from falling below the lower one for a label wider
    // than the canvas, which std::clamp does not allow.
    centres.push_back(std::clamp(t.at, half + 2, std::max(half + 2, k_canvas_width - 2 - half)));
  }
  auto crowded = [&](std::size_t step) {
    for (std::size_t i = 0; i + step < ticks.size(); i += step)
      if (centres[i] + halves[i] + k_gap > centres[i + step] - halves[i + step]) return true;
    return false;
  };
  // The smallest stride at which no two written labels come closer than the gap. With ticks 30
  // apart and labels 40 wide, neighbours collide, while every second one leaves 60 - 40 = 20
  // between them, so every other label is written. The first label stays and each tick keeps its
  // grid line.
  std::size_t every = 1;
  while (every < ticks.size() && crowded(every)) ++every;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    fig_fragment(body, "<line class=\"{c}\" x1=\"{}\" y1=\"{:.0}\" x2=\"{}\" y2=\"{:.0}\"/>",
                 {ticks[i].at, k_plot_frame.top, ticks[i].at, k_plot_frame.bottom}, {k_grid_class});
    if (i % every != 0) continue;
    fig_fragment(body, "<text class=\"{c}\" x=\"{}\" y=\"{:.0}\" text-anchor=\"middle\">", {centres[i], k_x_tick_baseline},
                 {k_tick_text});
    fig_text_content_to(body, ticks[i].text);
    body += "</text>";
  }
}

void figkit_y_ticks(std::string& body, std::span<const FigTick> ticks, bool titled) {
  // The turned axis title's letters reach x 19; the texts end at k_y_tick_end.
  constexpr double k_room = k_y_tick_end - k_y_title_column, k_least = 9;
  double widest = 0;
  for (const FigTick& t : ticks) widest = std::max(widest, fig_text_width(t.text, k_tick_font));
  // One size serves all the labels, set by the widest, so that the column looks even; 0 stands for
  // leaving the class's own size. Labels shrink only beside an axis title, since without one the
  // title's column is free.
  const double size = titled && widest > k_room ? std::max(k_least, k_tick_font.size * k_room / widest) : 0;
  for (const FigTick& t : ticks) {
    fig_fragment(body,
                 "<line class=\"{c}\" x1=\"{:.0}\" y1=\"{}\" x2=\"{:.0}\" y2=\"{}\"/>"
                 "<text class=\"{c}\" x=\"{:.0}\" y=\"{}\" text-anchor=\"end\"",
                 {k_plot_frame.left, t.at, k_plot_frame.right, t.at, k_y_tick_end, t.at + 5},
                 {k_grid_class, k_tick_text});
    // Rounding down to a tenth of a pixel keeps the widest label from growing past the room it was
    // just fitted to.
    if (size > 0) fig_fragment(body, " style=\"font-size:{}px\"", {std::floor(size * 10) / 10});
    body += '>';
    fig_text_content_to(body, t.text);
    body += "</text>";
  }
}

// Liang-Barsky clipping of the segment against the box.
std::optional<std::pair<double, double>> fig_segment_clip(const std::array<double, 4>& s, double left, double top,
                                                          double right, double bottom) {
  // The part of the segment inside the box is narrowed edge by edge, as fractions of its length.
  // From (0, 5) to (10, 5) against a box from x 2 to 6 and y 0 to 10, the left edge raises t0 to
  // 0.2 and the right edge lowers t1 to 0.6.
  double t0 = 0, t1 = 1;
  const double dx = s[2] - s[0], dy = s[3] - s[1];
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {s[0] - left, right - s[0], s[1] - top, bottom - s[1]};
  for (int k = 0; k < 4; ++k) {
    // A segment parallel to this edge never crosses it: it is either wholly outside, which ends
    // the search, or not limited by this edge at all.
    if (p[k] == 0) {
      if (q[k] < 0) return std::nullopt;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  // Equal fractions still count, so a segment that only touches the box's edge or corner is
  // reported as crossing it.
  if (t0 > t1) return std::nullopt;
  return std::pair{t0, t1};
}

bool fig_segment_crosses(const std::array<double, 4>& s, double left, double top, double right, double bottom) {
  return fig_segment_clip(s, left, top, right, bottom).has_value();
}

double fig_box_gap(const std::array<double, 4>& box, double x, double y) {
  // A box is left, top, right, bottom. The gap is 0 for a point inside or on the edge, and
  // otherwise the straight distance to the nearest edge or corner: from (13, 14) to the box 0, 0,
  // 10, 10 it is the hypotenuse of 3 and 4, which is 5.
  return std::hypot(std::max({box[0] - x, 0.0, x - box[2]}), std::max({box[1] - y, 0.0, y - box[3]}));
}

bool fig_boxes_overlap(const std::array<double, 4>& a, const std::array<double, 4>& b, double air_x, double air_y) {
  // The comparisons are strict, so boxes that merely touch do not overlap when no air is asked
  // for.
  return a[0] - air_x < b[2] && b[0] < a[2] + air_x && a[1] - air_y < b[3] && b[1] < a[3] + air_y;
}

std::array<double, 2> figkit_beside_segment(const std::array<double, 4>& segment, double hw, double hh,
                                            std::span<const std::array<double, 4>> lines,
                                            std::span<const std::array<double, 4>> taken) {
  // Returns the centre for a text of half width hw and half height hh beside the segment. Places
  // are tried in order of preference and the first free one wins, so the order of the loops below
  // decides where numbers land.
  const double dx = segment[2] - segment[0], dy = segment[3] - segment[1];
  // The least length avoids dividing by zero when both ends coincide.
  const double length = std::max(std::hypot(dx, dy), 1e-9);
  double nx = -dy / length, ny = dx / length;
  if (ny > 0 || (ny == 0 && nx < 0)) nx = -nx, ny = -ny;  // the upper side (pixel y grows downwards)
  // How far the centre must stand off for the whole box to clear the line by 3 pixels, whatever
  // the slope. Above a horizontal segment it is hh + 3, beside a vertical one hw + 3.
  const double away = hw * std::fabs(nx) + hh * std::fabs(ny) + 3;
  const auto off_lines = [&](double left, double top, double right, double bottom) {
    return std::none_of(lines.begin(), lines.end(),
                        [&](const auto& l) { return fig_segment_crosses(l, left, top, right, bottom); });
  };
  // Air round the boxes taken, where there is room for it: two numbers closer than half a digit read as
  // one ("12 14" as a pair beside one edge, or "1214"); a number struck through by a line is worse still.
  constexpr double k_air_across = 5, k_air_down = 2;
  bool air = true;
  const auto off_taken = [&](double left, double top, double right, double bottom) {
    const double across = air ? k_air_across : 0, down = air ? k_air_down : 0;
    return std::none_of(taken.begin(), taken.end(),
                        [&](const auto& b) { return fig_boxes_overlap({left, top, right, bottom}, b, across, down); });
  };
  // A number a few pixels from a second line (where two others cross) reads as that line's: first a
  // place whose nearest line is its own by a clear margin, then one merely off every line.
  constexpr double k_clear = 7;
  const auto clear_of_others = [&](double left, double top, double right, double bottom) {
    return std::none_of(lines.begin(), lines.end(), [&](const auto& l) {
      // The segment's own line is left out, because the text stands only 3 pixels from it and
      // would fail the margin of 7. It is recognised by equal coordinates, so the list must hold
      // it exactly as it was passed in.
      return l != segment && fig_segment_crosses(l, left - k_clear, top - k_clear, right + k_clear, bottom + k_clear);
    });
  };
  // Free of lines and texts first; on a crowded drawing a text may cross a line (both still read) but
  // never lies on another text.
  bool clear = true;
  const auto free_at = [&](double cx, double cy, bool strict) {
    const double left = cx - hw, top = cy - hh, right = cx + hw, bottom = cy + hh;
    return off_taken(left, top, right, bottom) && (!strict || off_lines(left, top, right, bottom)) &&
           (!clear || clear_of_others(left, top, right, bottom));
  };
  struct Stage {
    bool strict, margin, air;
  };
  // Every place is tried at one stage before a demand is dropped: first the margin to other lines,
  // then the air round other texts, and at last the ban on crossing lines, for which the air is
  // first asked for again.
  for (const Stage stage : {Stage{true, true, true}, Stage{true, false, true}, Stage{true, false, false},
                            Stage{false, false, true}, Stage{false, false, false}}) {
    const bool strict = stage.strict;
    // The tests above hold these two flags by reference, so setting them here changes what free_at
    // accepts for the whole stage.
    clear = stage.margin;
    air = stage.air;
    // Close to the line comes before further out, the middle of the segment before its ends, and
    // the upper side before the lower; a vertical segment prefers its right side.
    for (const double further : {0.0, 7.0, 14.0})
      for (const double t : {0.5, 0.38, 0.62, 0.28, 0.72, 0.44, 0.56, 0.2, 0.8, 0.33, 0.67, 0.14, 0.86})
        for (const double side : {1.0, -1.0}) {
          const double cx = segment[0] + t * dx + side * nx * (away + further),
                       cy = segment[1] + t * dy + side * ny * (away + further);
          if (free_at(cx, cy, strict)) return {cx, cy};
        }
    // A short edge among many: beside its middle, a text's width to the left or right, or a row up or down.
    for (const auto& [mx, my] : std::initializer_list<std::pair<double, double>>{
             {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -2}, {0, 2}}) {
      const double cx = segment[0] + dx / 2 + mx * (2 * hw + 6), cy = segment[1] + dy / 2 + my * (2 * hh + 4);
      if (free_at(cx, cy, strict)) return {cx, cy};
    }
  }
  // Nothing was free, so the text goes beside the middle on the preferred side even if it covers
  // something; the caller gets a place in every case.
  return {segment[0] + dx / 2 + nx * away, segment[1] + dy / 2 + ny * away};
}

std::string figkit_cut_to_width(std::string_view text, FigFont font, double room) {
  return fig_cut_at_word(text, room, [font](std::string_view t) { return fig_text_width(t, font); },
                         FigCut::inside_a_word);
}

void figkit_x_title(std::string& body, std::string_view title, bool beside_y_title) {
  // With a vertical title present, the horizontal one keeps right of its column, so the two cannot
  // meet in the corner. The title is centred under the frame and moved only as far as the canvas
  // edges require.
  const double left = beside_y_title ? k_y_title_column : 4;
  const std::string text = figkit_cut_to_width(title, k_title_font, k_canvas_width - 4 - left);
  const double half = fig_text_width(text, k_title_font) / 2;
  const double x =
      std::clamp(k_plot_frame.centre_x(), half + left, std::max(half + left, k_canvas_width - 4 - half));
  fig_fragment(body, "<text class=\"{c}\" x=\"{}\" y=\"{:.0}\" text-anchor=\"middle\">", {x, k_x_title_baseline},
               {k_title_text});
  fig_text_content_to(body, text);
  body += "</text>";
}

std::string fig_tick_text(double t) {
  const double a = std::fabs(t);
  // Whether a tick is whole is judged with a relative tolerance, since a tick built by repeated
  // addition may miss its whole number by a rounding error.
  if (a >= 10000 && a < 1e9 && std::fabs(t - std::round(t)) <= a * 1e-9)
    return fig_measure_text(std::round(t), 9);
  // Small ticks in decimals as a reader writes them ("-0.000015", not "-1.5e-05"), to four significant
  // digits, down to where the zeros would outnumber them.
  if (a >= 1e-9 && a < 1e-4) {
    // For 0.000015 the logarithm gives 5 places, plus 3 makes 8, which reads 0.00001500 before the
    // trailing zeros go. The stripping cannot reach the decimal point, for a nonzero digit always
    // stands before it.
    std::string text = num_format_fixed(t, static_cast<int>(std::ceil(-std::log10(a))) + 3);
    while (text.back() == '0') text.pop_back();
    return text;
  }
  return explain_raised_exponent(num_format_sig(t, 4));
}

std::vector<FigTick> figkit_tick_marks(const FigAxis& axis, std::span<const double> at) {
  // A logarithmic axis keeps its powers of ten short ("10⁵"); ticks close together far from zero take
  // the digits that tell them apart ("51.475" between "51.47" and "51.48").
  std::vector<FigTick> ticks;
  // Whole thousands beside grouped ten-thousands are grouped too: one axis reads "5,000 | 10,000", never
  // "5000 | 10,000".
  const auto whole = [](double t) { return std::fabs(t - std::round(t)) <= std::fabs(t) * 1e-9; };
  const bool grouped = std::any_of(at.begin(), at.end(), [&](double t) {
    return std::fabs(t) >= 10000 && std::fabs(t) < 1e9 && whole(t);
  });
  const auto tick_text = [&](double t) {
    return grouped && std::fabs(t) >= 1000 && std::fabs(t) < 10000 && whole(t) ? fig_measure_text(std::round(t), 9)
                                                                               : fig_tick_text(t);
  };
  // The labels are spelled afresh with one digit more each round until no neighbours read alike.
  // Comparing neighbours is enough because the ticks come in order. A logarithmic axis leaves
  // after the first round, as its spelling does not depend on the digits.
  for (unsigned digits = 4; digits <= 15; ++digits) {
    ticks.clear();
    for (const double t : at)
      ticks.push_back({fig_axis_map(axis, t), axis.logarithmic ? explain_raised_exponent(num_format_sig(t, 4))
                                              : digits == 4     ? tick_text(t)
                                                                : fig_measure_text(t, digits)});
    const bool apart = std::adjacent_find(ticks.begin(), ticks.end(), [](const FigTick& a, const FigTick& b) {
                         return a.text == b.text;
                       }) == ticks.end();
    if (apart || axis.logarithmic) break;
  }
  return ticks;
}

void figkit_axes(std::string& body, const std::optional<FigAxis>& x, const std::optional<FigAxis>& y,
                 std::string_view x_label, std::string_view y_label, std::string_view note) {
  // Grid lines go in first, so the frame and the titles are painted over them. Whether there is a
  // vertical title is passed on to both the tick labels and the horizontal title, which must leave
  // its column free.
  if (x) figkit_x_ticks(body, figkit_tick_marks(*x, figkit_axis_ticks(*x)));
  if (y) figkit_y_ticks(body, figkit_tick_marks(*y, figkit_axis_ticks(*y)), !y_label.empty());
  figkit_frame_rect(body);
  if (!x_label.empty()) figkit_x_title(body, x_label, !y_label.empty());
  figkit_y_title(body, y_label);
  figkit_top_note(body, note);
}

void figkit_y_title(std::string& body, std::string_view title) {
  if (title.empty()) return;
  // The origin is moved to the title's place and then turned, so the text reads upwards and its
  // middle sits at the frame's middle height.
  fig_fragment(body, "<text class=\"{c}\" transform=\"translate({:.0},{}) rotate(-90)\" text-anchor=\"middle\">",
               {k_y_title_baseline, k_plot_frame.centre_y()}, {k_title_text});
  fig_text_content_to(body, figkit_cut_to_width(title, k_title_font, k_y_title_room));
  body += "</text>";
}

void figkit_key_row_entry(std::string& body, std::string_view class_name, double x, std::string_view label) {
  body += "<rect class=\"";
  body += class_name;
  // The swatch is 12 wide and its label starts 16 after x, which leaves 4 pixels between them. The
  // caller spaces the entries along the row.
  fig_fragment(body, "\" x=\"{}\" y=\"{:.0}\" width=\"12\" height=\"10\"/><text class=\"{c}\" x=\"{}\" y=\"{:.0}\">",
               {x, k_key_row_baseline - 9, x + 16, k_key_row_baseline}, {k_legend_text});
  fig_text_content_to(body, label);
  body += "</text>";
}

// --- Marks and texts ---

void figkit_clip_to_frame(std::string& body) {
  // The group is left open on purpose: what the caller appends next is cut at the frame, and the
  // caller must close the group before drawing anything that may reach outside it.
  body += "<clipPath id=\"CLIPID\"><rect";
  frame_rectangle(body);
  body += "/></clipPath><g clip-path=\"url(#CLIPID)\">";
}

void figkit_frame_rect(std::string& body) {
  fig_fragment(body, "<rect class=\"{c}\"", {}, {k_frame_class});
  frame_rectangle(body);
  body += "/>";
}

void figkit_top_note(std::string& body, std::string_view note) {
  if (note.empty()) return;
  // Over the plot's left edge when it fits there, else moved left as far as the turned title's column:
  // it is cut only when the whole row above the plot is too narrow.
  const std::string shown = figkit_cut_to_width(note, k_mark_font, k_top_note_room);
  const double x = std::clamp(k_canvas_width - 4 - fig_text_width(shown, k_mark_font), k_y_title_column, k_plot_frame.left);
  fig_fragment(body, "<text class=\"{c}\" x=\"{:.0}\" y=\"20\">", {x}, {k_mark_text});
  fig_text_content_to(body, shown);
  body += "</text>";
}

void figkit_key_dot(std::string& body, double x, double y) {
  fig_fragment(body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"3.2\"/>", {x, y}, {k_key_dot_class});
}

void figkit_value_plate(std::string& body, const std::array<double, 4>& box) {
  fig_fragment(body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" rx=\"2\"/>",
               {box[0], box[1], box[2] - box[0], box[3] - box[1]}, {k_value_plate_class});
}

void figkit_plate_if_struck(std::string& body, std::span<const std::array<double, 4>> lines, double cx, double cy,
                            double hw) {
  // The tested box is half a pixel narrower at each end than the text, so a line that just meets
  // its end does not count. Call this after the lines are drawn and before the text is written, or
  // the plate would cover the text instead of the line.
  const bool struck = std::any_of(lines.begin(), lines.end(), [&](const std::array<double, 4>& l) {
    return fig_segment_crosses(l, cx - hw + 0.5, cy - 6, cx + hw - 0.5, cy + 6);
  });
  if (struck) figkit_value_plate(body, {cx - hw - 1, cy - 6.5, cx + hw + 1, cy + 6.5});
}

void figkit_polyline(std::string& body, double x1, double y1, double x2, double y2) {
  fig_fragment(body, "<path class=\"{c}\" d=\"M{},{} L{},{}\"/>", {x1, y1, x2, y2}, {k_outline_class});
}

void figkit_dashed_link(std::string& body, double x1, double x2, double top) {
  body += "<path class=\"";
  body += k_line_colours.muted();
  fig_fragment(body, "\" stroke-dasharray=\"5 4\" d=\"M{},{} L{},170.0\"/>", {x1, top, x2});
}

void figkit_text_in_bounds(FigCanvas& canvas, double x, double y, std::string_view anchor,
                           std::string_view class_name, std::string_view text) {
  if (text.empty()) return;
  // The anchor says which point of the text x is, so the left edge is worked out first and the
  // shift applied to x. A centred text 40 wide at x 10 would start at -10; it is moved by 14 to x
  // 24 and starts at 4.
  const double w = fig_class_text_width(text, class_name);
  const double left = anchor == "end" ? x - w : anchor == "middle" ? x - w / 2 : x;
  double shift = 0;
  if (left < 4)
    shift = 4 - left;
  else if (left + w > canvas.width - 4)
    shift = (canvas.width - 4) - (left + w);
  // The baseline stays at least 14 below the top, leaving height for the letters, and 4 above the
  // bottom for what hangs below it.
  y = std::max(14.0, std::min(y, canvas.height - 4));
  std::string& body = canvas.body;
  body += "<text class=\"";
  body += class_name;
  fig_fragment(body, "\" x=\"{}\" y=\"{}\" text-anchor=\"", {x + shift, y});
  body += anchor;
  body += "\">";
  fig_text_content_to(body, text);
  body += "</text>";
}

std::vector<std::string> figkit_centred_break(double room, std::string_view class_name, std::string_view text) {
  // The pieces that may end a line: after each comma, else after each blank.
  const auto pieces = [](std::string_view t, std::string_view mark) {
    // Each piece keeps its mark at its end, so joining the pieces again gives the text unchanged.
    std::vector<std::string_view> out;
    for (std::size_t start = 0; start < t.size();) {
      const std::size_t at = t.find(mark, start);
      const std::size_t end = at == std::string_view::npos ? t.size() : at + mark.size();
      out.push_back(t.substr(start, end - start));
      start = end;
    }
    return out;
  };
  const auto trimmed = [](std::string_view t) {
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    return t;
  };
  std::vector<std::string_view> parts = pieces(text, ", ");
  // Blanks serve only when the text has no comma to break at, so a list is never broken inside an
  // item.
  if (parts.size() < 2) parts = pieces(text, " ");
  std::vector<std::string> lines;
  std::string line;
  for (const std::string_view part : parts) {
    const std::string joined = line + std::string(part);
    // Lines are filled greedily, and blanks at the ends do not count towards the width. A single
    // piece wider than the room gets a line of its own and is not cut.
    if (!line.empty() && fig_class_text_width(trimmed(joined), class_name) > room) {
      lines.emplace_back(trimmed(line));
      line = std::string(part);
    } else {
      line = joined;
    }
  }
  if (!trimmed(line).empty()) lines.emplace_back(trimmed(line));
  return lines;
}

void figkit_write_centred_lines(FigCanvas& canvas, double x, double y, std::string_view class_name,
                                std::span<const std::string> lines) {
  for (std::size_t k = 0; k < lines.size(); ++k)
    figkit_text_in_bounds(canvas, x, y + 16 * static_cast<double>(k), "middle", class_name, lines[k]);
}

std::vector<double> figkit_sample_range(double a, double b, std::size_t n, bool geometric) {
  std::vector<double> out;
  out.reserve(n);
  // A single sample divides by 1 instead of 0 and gives a.
  const double last = n > 1 ? static_cast<double>(n - 1) : 1.0;
  // Geometric steps need both ends positive; otherwise the samples are evenly spaced. From 1 to
  // 100 with three samples, geometric gives 1, 10, 100 and even spacing 1, 50.5, 100.
  const bool geo = geometric && a > 0 && b > 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double f = static_cast<double>(i) / last;
    out.push_back(geo ? a * std::pow(b / a, f) : fig_between(a, b, f, 1));
  }
  if (n > 1) {
    // The ends are set exactly, since the power or the interpolation may miss them by a rounding
    // error.
    out.front() = a;
    out.back() = b;
  }
  return out;
}

// --- Heat grid ---

namespace {

FigAxis padded_axis(std::span<const double> grid, double from, double to) {
  // The range is read from the first and last entries, so the grid must not be empty and must be
  // in ascending order.
  double low = grid.front(), high = grid.back();
  fig_range_pad(low, high);
  return FigAxis{low, high, from, to, false};
}

// The cell's bounds around grid value i: midpoints to its neighbours, the end values at the ends.
std::pair<double, double> cell_bounds(std::span<const double> grid, std::size_t i) {
  // Grid values 1, 2 and 4 give the cells 1 to 1.5, 1.5 to 3 and 3 to 4: neighbours share a bound,
  // and the outer cells end where the axis does.
  const double lo = i == 0 ? grid[0] : std::midpoint(grid[i - 1], grid[i]);
  const double hi = i + 1 == grid.size() ? grid[i] : std::midpoint(grid[i], grid[i + 1]);
  return {lo, hi};
}

}  // namespace

std::string figkit_heat_grid(std::span<const double> x_grid, std::span<const double> y_grid,
                             std::span<const std::vector<std::optional<double>>> rows, double marker_x,
                             double marker_y, std::string_view x_label, std::string_view y_label,
                             std::string_view note, std::string_view unit) {
  // The first index of rows follows x and the second y. Rows may be shorter than the grids; the
  // cells they lack are not drawn. An empty string means there is nothing to show.
  if (x_grid.size() < 2 || y_grid.size() < 2) return {};
  const std::size_t nx = std::min(rows.size(), x_grid.size());
  bool any = false;
  double m = 0, big = 0;
  for (std::size_t i = 0; i < nx; ++i) {
    const std::size_t ny = std::min(rows[i].size(), y_grid.size());
    for (std::size_t j = 0; j < ny; ++j) {
      const std::optional<double>& v = rows[i][j];
      if (!v || std::isnan(*v)) continue;
      if (!any) {
        m = big = *v;
        any = true;
      } else {
        m = std::min(m, *v);
        big = std::max(big, *v);
      }
    }
  }
  // Present entries that are not numbers still count as present, but never set the range.
  bool present = any;
  for (std::size_t i = 0; i < nx && !present; ++i)
    for (std::size_t j = 0; j < std::min(rows[i].size(), y_grid.size()) && !present; ++j)
      present = rows[i][j].has_value();
  if (!present) return {};
  // A least value that is tiny beside the greatest is taken as rounding noise, so the key and the
  // shading start from a plain 0.
  const double e = std::fabs(m) < std::fabs(big) * 1e-12 ? 0.0 : m;

  const FigAxis xa = padded_axis(x_grid, k_plot_frame.left, k_plot_frame.right);
  // The pixel range runs from bottom to top, so larger values stand higher; this is why a cell's
  // upper bound gives its top edge below.
  const FigAxis ya = padded_axis(y_grid, k_plot_frame.bottom, k_plot_frame.top);
  std::string body;
  bool blank = false;
  for (std::size_t i = 0; i < nx; ++i) {
    const auto [x0, x1] = cell_bounds(x_grid, i);
    const double left = fig_axis_map(xa, x0);
    // The extra 0.6 makes neighbouring cells overlap slightly, so no thin gap shows between them.
    const double w = std::fabs(fig_axis_map(xa, x1) - left) + 0.6;
    const std::size_t ny = std::min(rows[i].size(), y_grid.size());
    for (std::size_t j = 0; j < ny; ++j) {
      const std::optional<double>& v = rows[i][j];
      const auto [y0, y1] = cell_bounds(y_grid, j);
      const double top = fig_axis_map(ya, y1);
      const double h = std::fabs(fig_axis_map(ya, y0) - top) + 0.6;
      if (!v) {
        // A cell without an answer is grey in either theme, and the key says so: left blank it read as
        // fainter than faint on a light card and as stronger than strong on a dark one.
        fig_fragment(body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", {left, top, w, h},
                     {k_band_colours.muted()});
        blank = true;
        continue;
      }
      // The least value gets opacity 0.08, so it can still be seen, and the greatest 0.90: with a
      // range from 0 to 10, the value 5 gets 0.5 * 0.82 + 0.08 = 0.49. When all values are equal
      // there is no range to divide by, and a middle shade is used.
      const double o = big > e ? fig_fraction_of(*v, e, big) * 0.82 + 0.08 : 0.5;
      fig_fragment(body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill-opacity=\"",
                   {left, top, w, h}, {k_heat_positive_class});
      num_format_fixed_to(body, o, 2);
      body += "\"/>";
    }
  }
  figkit_axes(body, xa, ya, x_label, y_label, note);
  // The marker goes through the same axes as the cells and is drawn after them and the grid lines,
  // so it stays visible on top.
  const double mx = fig_axis_map(xa, marker_x), my = fig_axis_map(ya, marker_y);
  fig_fragment(body,
               "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"8\"/><circle class=\"{c}\" cx=\"{}\" cy=\"{}\" "
               "r=\"4\"/>",
               {mx, my, mx, my}, {k_outline_class, k_marker_class});
  fig_fragment(body, "<text class=\"{c}\" x=\"{:.0}\" y=\"{:.0}\" text-anchor=\"end\">",
               {k_plot_frame.right, k_key_row_baseline}, {k_legend_text});
  fig_text_content_to(body, fig_shade_range_text(e, big, unit) + (blank ? "; grey: no answer" : ""));
  body += "</text>";
  return body;
}

// --- Answer values ---

std::optional<double> fig_json_finite(const Json& value) {
  // Only a JSON number counts, not a string that looks like one. A number whose text does not
  // parse, or parses to something not finite, gives nothing, so callers can calculate with what
  // they get.
  if (!value.is_number()) return std::nullopt;
  const std::optional<double> x = coerce_parse_float(value.number_text());
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

namespace {

const AnswerValue* find_value(std::span<const AnswerValue> values, std::string_view name) {
  // The first value of that name wins. The pointer leads into the caller's span and is good only
  // as long as that is.
  for (const AnswerValue& v : values)
    if (v.name == name) return &v;
  return nullptr;
}

}  // namespace

std::optional<std::vector<double>> figkit_value_numbers(std::span<const AnswerValue> values,
                                                        std::string_view name) {
  const AnswerValue* found = find_value(values, name);
  if (!found || !found->value.is_array() || found->value.size() == 0) return std::nullopt;
  std::vector<double> out;
  out.reserve(found->value.size());
  for (const Json& item : found->value.items()) {
    const std::optional<double> x = fig_json_finite(item);
    // One entry that is no finite number rejects the whole list, so a result is never empty and
    // its positions match those of the answer's array.
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

std::optional<std::string> figkit_value_text(std::span<const AnswerValue> values, std::string_view name) {
  const AnswerValue* found = find_value(values, name);
  if (!found) return std::nullopt;
  const Json& v = found->value;
  if (v.is_null()) return std::nullopt;
  if (v.is_bool()) return std::string(v.as_bool() ? "yes" : "no");
  if (v.is_number()) {
    const std::optional<double> x = fig_json_finite(v);
    if (!x) return std::nullopt;
    // Numbers are shortened to six significant digits, so this text is for showing and not for
    // calculating further.
    return num_format_sig(*x, 6);
  }
  if (v.is_string()) return v.as_string();
  // What remains, a list or an object, is written out as JSON text.
  return json_write(v);
}

}  // namespace telvar
