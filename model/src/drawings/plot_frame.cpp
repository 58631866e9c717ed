#include "plot_frame.h"

// --- Plot area and palette ---
// --- Frame ---
// --- Drawing ---
// --- Finish ---
// --- Small texts ---

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/num.h"
#include "figures/charts.h"
#include "figures/document.h"
#include "figures/plot_kit.h"
#include "figures/text_width.h"
#include "figures/values.h"
#include "solve/explain.h"

namespace telvar::model {


// --- Plot area and palette ---

// --- Frame ---

PlotFrame mfig_frame_over(double x_lo, double x_hi, double y_lo, double y_hi) {
  PlotFrame frame;
  frame.x.low = x_lo;
  frame.x.high = x_hi;
  frame.x.from = k_plot_frame.left;
  frame.x.to = k_plot_frame.right;
  frame.y.low = y_lo;
  frame.y.high = y_hi;
  frame.y.from = k_plot_frame.bottom;
  frame.y.to = k_plot_frame.top;
  return frame;
}

std::optional<std::pair<double, double>> mfig_finite_range(std::span<const double> values) {
  std::optional<std::pair<double, double>> range;
  for (const double v : values) {
    if (!std::isfinite(v)) continue;
    if (!range)
      range.emplace(v, v);
    else
      range = std::pair{std::min(range->first, v), std::max(range->second, v)};
  }
  return range;
}

namespace {

bool all_near_whole(std::span<const double> values, double tolerance) {
  return std::all_of(values.begin(), values.end(),
                     [&](double v) { return !std::isfinite(v) || std::fabs(v - std::round(v)) <= tolerance; });
}

}  // namespace

std::optional<PlotFrame> mfig_linear_frame(std::span<const double> xs, std::span<const double> ys,
                                           bool y_includes_zero) {
  const auto xr = mfig_finite_range(xs);
  const auto yr = mfig_finite_range(ys);
  if (!xr || !yr) return std::nullopt;
  auto [x_lo, x_hi] = *xr;
  auto [y_lo, y_hi] = *yr;
  if (y_includes_zero) {
    y_lo = std::min(y_lo, 0.0);
    y_hi = std::max(y_hi, 0.0);
  }
  // A single value is widened first (by 1 around 0, else a tenth of its size); equal xs then get their
  // value +- 2d, equal ys +- 1.16d.
  const bool x_spread = x_hi > x_lo && std::isfinite(x_hi - x_lo);
  fig_range_pad(x_lo, x_hi);
  fig_range_widen(x_lo, x_hi, x_spread ? 0.04 : 0.5);
  fig_range_pad(y_lo, y_hi);
  fig_range_widen(y_lo, y_hi, 0.08);
  PlotFrame frame = mfig_frame_over(x_lo, x_hi, y_lo, y_hi);
  // Counts read as whole when near enough (0.15) to be drawn on whole ticks; y values only when exact.
  frame.x.whole = all_near_whole(xs, 0.15);
  frame.y.whole = all_near_whole(ys, 1e-9);
  return frame;
}

// --- Drawing ---

bool mfig_drawable(const PlotFrame& frame, double x, double y) {
  return std::isfinite(x) && std::isfinite(y) && (!frame.x.logarithmic || x > 0);
}

double mfig_px(const PlotFrame& frame, double x) { return fig_axis_map(frame.x, x); }
double mfig_py(const PlotFrame& frame, double y) { return fig_axis_map(frame.y, y); }

std::string mfig_path_data(const PlotFrame& frame, std::span<const MfigPoint> points) {
  std::string d;
  bool pen_down = false;
  for (const MfigPoint& p : points) {
    if (!mfig_drawable(frame, p.x, p.y)) {
      pen_down = false;
      continue;
    }
    fig_fragment(d, pen_down ? "L{},{} " : "M{},{} ", {mfig_px(frame, p.x), mfig_py(frame, p.y)});
    pen_down = true;
  }
  if (!d.empty()) d.pop_back();
  return d;
}

void mfig_legend_add(PlotFrame& frame, std::string_view label, std::size_t slot) {
  if (label.empty()) return;
  for (const LegendEntry& e : frame.legend)
    if (e.label == label) return;
  frame.legend.push_back({std::string(label), slot});
}

void mfig_keep_strokes(PlotFrame& frame, std::span<const MfigPoint> points, bool closed) {
  const std::size_t n = points.size();
  for (std::size_t i = 1; i < n + (closed && n > 2 ? 1 : 0); ++i) {
    const MfigPoint &a = points[i - 1], &b = points[i % n];
    if (mfig_drawable(frame, a.x, a.y) && mfig_drawable(frame, b.x, b.y))
      frame.strokes.push_back({mfig_px(frame, a.x), mfig_py(frame, a.y), mfig_px(frame, b.x), mfig_py(frame, b.y)});
  }
}

namespace {

void append_path(PlotFrame& frame, std::span<const MfigPoint> points, std::size_t slot, std::string_view dash) {
  const std::string d = mfig_path_data(frame, points);
  if (d.empty()) return;
  mfig_keep_strokes(frame, points, false);
  frame.body += "<path class=\"";
  frame.body += k_line_colours.series(slot);
  frame.body += "\"";
  frame.body += dash;
  frame.body += " d=\"";
  frame.body += d;
  frame.body += "\"/>";
}

}  // namespace

void mfig_frame_line(PlotFrame& frame, std::span<const MfigPoint> points, std::size_t slot, std::string_view label) {
  append_path(frame, points, slot, "");
  mfig_legend_add(frame, label, slot);
}

void mfig_frame_dashed_line(PlotFrame& frame, std::span<const MfigPoint> points, std::size_t slot,
                            std::string_view label) {
  append_path(frame, points, slot, " stroke-dasharray=\"6 4\"");
  mfig_legend_add(frame, label, slot);
}

void mfig_frame_dots(PlotFrame& frame, std::span<const MfigPoint> points, std::size_t slot, std::string_view label) {
  const std::size_t n = std::min<std::size_t>(points.size(), 400);
  for (std::size_t i = 0; i < n; ++i) {
    const MfigPoint& p = points[i];
    if (!mfig_drawable(frame, p.x, p.y)) continue;
    const double px = mfig_px(frame, p.x), py = mfig_py(frame, p.y);
    frame.dots.push_back({px - 3.2, py - 3.2, px + 3.2, py + 3.2});
    frame.body += "<circle class=\"";
    frame.body += k_dot_colours.series(slot);
    fig_fragment(frame.body, "\" cx=\"{}\" cy=\"{}\" r=\"3.2\"/>", {mfig_px(frame, p.x), mfig_py(frame, p.y)});
  }
  mfig_legend_add(frame, label, slot);
}

std::array<double, 4> mfig_text_box(const MfigPlace& place, std::string_view text, FigFont font) {
  const double w = fig_text_width(text, font);
  const double left = place.anchor == "end" ? place.x - w : place.anchor == "middle" ? place.x - w / 2 : place.x;
  return {left, place.y - 0.76 * font.size, left + w, place.y + 0.24 * font.size};
}

std::optional<MfigPlace> mfig_free_place(const PlotFrame& frame, std::span<const MfigPlace> places,
                                         std::string_view text, FigFont font, const MfigKeepOff& keep) {
  for (const MfigPlace& place : places) {
    const std::array<double, 4> box = mfig_text_box(place, text, font);
    const auto [left, top, right, bottom] = box;
    if ((keep.sides && (left < k_plot_frame.left || right > k_plot_frame.right)) || top < k_plot_frame.top ||
        bottom > k_plot_frame.bottom)
      continue;
    const bool on_line = keep.lines && std::any_of(frame.strokes.begin(), frame.strokes.end(),
                                     [&](const auto& s) { return fig_segment_crosses(s, left, top, right, bottom); });
    const auto on = [&](const auto& b) { return fig_boxes_overlap(box, b); };
    const auto beside = [&](const auto& b) { return fig_boxes_overlap(box, b, keep.text_air); };
    const bool on_text = std::any_of(frame.text_boxes.begin(), frame.text_boxes.end(), beside) ||
                         (keep.marks && std::any_of(frame.marks.begin(), frame.marks.end(), on)) ||
                         (keep.dots && std::any_of(frame.dots.begin(), frame.dots.end(), on));
    if (!on_line && !on_text) return place;
  }
  return std::nullopt;
}

void mfig_keep_text_box(PlotFrame& frame, const MfigPlace& place, std::string_view text, FigFont font) {
  frame.text_boxes.push_back(mfig_text_box(place, text, font));
}

void mfig_frame_label(PlotFrame& frame, double x, double y, std::string_view shown, std::string_view class_name,
                      double reach, std::string_view room) {
  // The text placed: the room's when it is the wider.
  const std::string_view text =
      !shown.empty() && fig_text_width(room, k_mark_font) > fig_text_width(shown, k_mark_font) ? room : shown;
  if (!mfig_drawable(frame, x, y)) return;
  const double px = mfig_px(frame, x), py = mfig_py(frame, y);
  if (text.empty()) {
    // A ring alone: no place is sought, so no leader points from it to nothing.
    fig_fragment(frame.overlay, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"6\"/>", {px, py}, {k_marker_class});
    frame.marks.push_back({px - 7, py - 7, px + 7, py + 7});
    return;
  }
  const double w = fig_text_width(text, k_mark_font);
  std::string_view anchor = "start";
  double tx = px + 10;
  if (px + 10 + w > k_plot_frame.right) {
    if (px - 10 - w >= k_plot_frame.left) {
      anchor = "end";
      tx = px - 10;
    } else {
      // Centred on the plot and kept inside it; a label wider than the plot stays centred.
      anchor = "middle";
      const double lo = k_plot_frame.left + w / 2, hi = k_plot_frame.right - w / 2;
      tx = lo <= hi ? std::clamp(k_plot_frame.centre_x(), lo, hi) : k_plot_frame.centre_x();
    }
  }
  const double ty = py < 74 ? py + 22 : py - 10;  // a point near the top gets its label below it
  // That place, else beside the point on either side or over it, stepping away from it up to about five
  // lines higher or lower, then as far again sideways, off lines and texts.
  std::vector<MfigPlace> places{{tx, ty, anchor}};
  for (const double across : {0.0, w / 2, w})
    for (double step = 0; step <= reach && across <= std::max(reach, 0.0); step += 6)
      for (const double dy : {-10 - step, 22 + step})
        for (const auto& [sx, side] : {std::pair<double, std::string_view>{px + 10 + across, "start"},
                                       {px - 10 - across, "end"}, {px, "middle"}})
          if (across == 0 || side != "middle") places.push_back({sx, py + dy, side});
  // The looser search only when the first finds nothing (value_or would run it every time). Off the dots
  // first: a value over a sample's dot hides the sample (a density's value over a kernel's event).
  std::optional<MfigPlace> found = mfig_free_place(frame, places, text, k_mark_font, {.dots = true});
  if (!found) found = mfig_free_place(frame, places, text, k_mark_font);
  if (!found) found = mfig_free_place(frame, places, text, k_mark_font, {.lines = false});
  if (!found) found = mfig_free_place(frame, places, text, k_mark_font, {.marks = false});
  const MfigPlace place = found.value_or(places.front());
  // Where every place near the point lies on a line (a dense graticule round it), the text gets a plate
  // in the card's colour that hides the lines under it, so none strikes it through; the ring stays over it.
  const auto [left, top, right, bottom] = mfig_text_box(place, text, k_mark_font);
  if (std::any_of(frame.strokes.begin(), frame.strokes.end(),
                  [&](const auto& s) { return fig_segment_crosses(s, left, top, right, bottom); }))
    figkit_value_plate(frame.overlay, {left - 2, top - 2, right + 2, bottom + 2});
  fig_fragment(frame.overlay, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"6\"/>", {px, py}, {k_marker_class});
  mfig_append_text(frame.overlay, class_name, place.x, place.y, place.anchor, shown);
  mfig_keep_text_box(frame, place, text, k_mark_font);
  mfig_leader(frame, px, py, 6);
  frame.marks.push_back({px - 7, py - 7, px + 7, py + 7});  // the ring: no later text covers it
}

void mfig_keep_marker(PlotFrame& frame, double x, double y) {
  if (!mfig_drawable(frame, x, y)) return;
  const double px = mfig_px(frame, x), py = mfig_py(frame, y);
  frame.marks.push_back({px - 7, py - 7, px + 7, py + 7});  // the ring of radius 6 and its stroke
}

std::optional<std::array<double, 4>> mfig_leader_to(double px, double py, double r, const std::array<double, 4>& box) {
  const auto [left, top, right, bottom] = box;
  const double nx = std::clamp(px, left, right), ny = std::clamp(py, top, bottom);
  const double reach = std::hypot(nx - px, ny - py);
  // 0.9: the gap a reader sees between the mark and the capitals stays within the text's height.
  if (!(reach - r > 0.9 * (bottom - top))) return std::nullopt;
  return std::array<double, 4>{px + r * (nx - px) / reach, py + r * (ny - py) / reach, nx, ny};
}

void mfig_leader(PlotFrame& frame, double px, double py, double r) {
  const auto s = mfig_leader_to(px, py, r, frame.text_boxes.back());
  if (!s) return;
  fig_fragment(frame.overlay, "<line class=\"{c}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
               {(*s)[0], (*s)[1], (*s)[2], (*s)[3]}, {k_leader_class});
  // Kept among the strokes, so that no later text sits on it.
  frame.strokes.push_back(*s);
}

void mfig_append_text(std::string& out, std::string_view class_name, double x, double y, std::string_view anchor,
                      std::string_view text) {
  out += "<text class=\"";
  out += class_name;
  fig_fragment(out, "\" x=\"{}\" y=\"{}\" text-anchor=\"", {x, y});
  out += anchor;
  out += "\">";
  fig_text_content_to(out, text);
  out += "</text>";
}

// --- Finish ---

namespace {

int saturating_int(double e) {
  if (std::isnan(e)) return 0;
  return static_cast<int>(std::clamp(e, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The 1, 2 and 5 multiples of the powers of ten around a short logarithmic range.
std::vector<double> one_two_five(double lo, double hi) {
  std::vector<double> ticks;
  const int first = saturating_int(std::floor(std::log10(lo)));
  const int last = saturating_int(std::ceil(std::log10(hi)));
  for (long long i = first; i <= last; ++i) {
    const double p = std::pow(10.0, static_cast<double>(i));
    for (const double m : {1.0, 2.0, 5.0}) {
      const double t = m * p;
      if (t >= 0.999999999 * lo && t <= 1.000000001 * hi) ticks.push_back(t);
    }
  }
  return ticks;
}

}  // namespace

std::vector<double> mfig_axis_ticks(const PlotAxis& axis) {
  if (axis.logarithmic) {
    const long long a = saturating_int(std::ceil(std::log10(axis.low)));
    const long long b = saturating_int(std::floor(std::log10(axis.high)));
    if (b - a + 1 <= 2) {
      std::vector<double> ticks = one_two_five(axis.low, axis.high);
      if (ticks.size() > 1) return ticks;
      // A range narrower than from one 1-2-5 value to the next (densities from 2,400 to 5,100) would get
      // one tick at its geometric middle (3476), read as no round value: its plain steps instead.
      if (b <= a) {
        PlotAxis plain = axis;
        plain.logarithmic = false;
        if (std::vector<double> steps = figkit_axis_ticks(plain); steps.size() > 1) return steps;
      }
    }
    return figkit_axis_ticks(axis);
  }
  const std::vector<double> ticks = figkit_axis_ticks(axis);
  if (!axis.whole || ticks.size() < 2 || ticks[1] - ticks[0] >= 1) return ticks;
  // Whole-number data never get ticks between the whole numbers; an axis with no whole number in its
  // range keeps its fine ticks rather than none.
  std::vector<double> whole;
  for (double t = std::ceil(axis.low); t <= axis.high + 1e-9 && whole.size() < 12; t += 1)
    whole.push_back(t == 0 ? 0.0 : t);
  return whole.empty() ? ticks : whole;
}

namespace {

// The widest text a legend box holds: the box spans the plot inside its inset edges, and takes 30 px
// beside its texts.
constexpr double k_legend_left = k_plot_frame.left + k_frame_inset;
constexpr double k_legend_top = k_plot_frame.top + k_frame_inset;
constexpr double k_legend_text_room = k_plot_frame.right - k_frame_inset - k_legend_left - 30;

// The legend's texts cut to its room, and the box's size; a legend whose entries fit one row above the
// plot has no box.
struct LegendLayout {
  std::vector<std::string> labels;
  double box_w = 0, box_h = 0;
  bool boxed = false;
};

LegendLayout legend_layout(const PlotFrame& frame) {
  LegendLayout layout;
  const std::size_t n = std::min<std::size_t>(frame.legend.size(), 5);
  double total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    layout.labels.push_back(figkit_cut_to_width(frame.legend[i].label, k_legend_font, k_legend_text_room));
    const double w = fig_text_width(layout.labels.back(), k_legend_font);
    total += w + 22;
    layout.box_w = std::max(layout.box_w, w + 30);
  }
  layout.box_h = 16.0 * static_cast<double>(n) + 6;
  layout.boxed = total > 492;
  return layout;
}

// A box in the upper left corner of the plot, else in another corner where it covers no label and no dot,
// and where it covers no line when a corner allows; else any place in the plot that covers none of them.
std::array<double, 2> legend_corner(const PlotFrame& frame, double box_w, double box_h) {
  const double right = k_plot_frame.right - k_frame_inset - box_w;
  const double bottom = k_plot_frame.bottom - k_frame_inset - box_h;
  const std::array<double, 2> corners[] = {
      {k_legend_left, k_legend_top}, {right, k_legend_top}, {k_legend_left, bottom}, {right, bottom}};
  const auto covers = [&](const std::vector<std::array<double, 4>>& boxes, double x, double y) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const auto& b) { return fig_boxes_overlap({x, y, x + box_w, y + box_h}, b); });
  };
  const auto covers_line = [&](double x, double y) {
    return std::any_of(frame.strokes.begin(), frame.strokes.end(),
                       [&](const auto& s) { return fig_segment_crosses(s, x, y, x + box_w, y + box_h); });
  };
  const auto hides_nothing = [&](const std::array<double, 2>& c) {
    return !covers(frame.text_boxes, c[0], c[1]) && !covers(frame.marks, c[0], c[1]) && !covers(frame.dots, c[0], c[1]);
  };
  const auto clear = [&](const std::array<double, 2>& c) { return hides_nothing(c) && !covers_line(c[0], c[1]); };
  if (const auto c = std::find_if(std::begin(corners), std::end(corners), clear); c != std::end(corners)) return *c;
  // Rows from the top: first a place over no line, then one over lines only.
  for (const bool lines_too : {true, false})
    for (double y = k_legend_top; y + box_h <= k_plot_frame.bottom - k_frame_inset; y += 12)
      for (double x = k_legend_left; x + box_w <= k_plot_frame.right - k_frame_inset; x += 12)
        if (lines_too ? clear({x, y}) : hides_nothing({x, y})) return {x, y};
  const auto textless = std::find_if(std::begin(corners), std::end(corners),
                                     [&](const auto& c) { return !covers(frame.text_boxes, c[0], c[1]); });
  return textless != std::end(corners) ? *textless : corners[0];
}

void legend(std::string& body, const PlotFrame& frame) {
  const std::vector<LegendEntry>& entries = frame.legend;
  const LegendLayout layout = legend_layout(frame);
  const std::vector<std::string>& labels = layout.labels;
  const std::size_t n = labels.size();
  if (n == 0) return;
  if (!layout.boxed) {
    double x = k_plot_frame.right;
    for (std::size_t i = n; i-- > 0;) {
      x -= fig_text_width(labels[i], k_legend_font) + 22;
      figkit_key_row_entry(body, k_bar_colours.series(entries[i].slot), x, labels[i]);
    }
    return;
  }
  // The corner search only when no place was kept for the legend before the labels.
  const std::array<double, 2> at =
      frame.legend_at ? *frame.legend_at : legend_corner(frame, layout.box_w, layout.box_h);
  fig_fragment(body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
               {at[0], at[1], layout.box_w, layout.box_h}, {k_key_plate_class});
  for (std::size_t i = 0; i < n; ++i) {
    const double row = 16.0 * static_cast<double>(i);
    body += "<rect class=\"";
    body += k_bar_colours.series(entries[i].slot);
    fig_fragment(body, "\" x=\"{}\" y=\"{}\" width=\"12\" height=\"10\"/><text class=\"{c}\" x=\"{}\" y=\"{}\">",
                 {at[0] + 6, at[1] + 4 + row, at[0] + 22, at[1] + 13 + row}, {k_legend_text});
    fig_text_content_to(body, labels[i]);
    body += "</text>";
  }
}

// A linear axis's ticks take the digits that tell them apart; a logarithmic one's 1, 2 and 5 steps read
// in grouped digits ("2,000,000").
std::vector<FigTick> tick_marks(const PlotAxis& axis) {
  const std::vector<double> at = mfig_axis_ticks(axis);
  if (axis.longitude && !axis.logarithmic) {
    // Placed by the unwrapped values, written as the longitudes they are, in [−180, 180].
    std::vector<double> read;
    for (const double t : at) {
      double w = std::fmod(t + 180.0, 360.0);
      if (w < 0) w += 360.0;
      w -= 180.0;
      read.push_back(w == -180.0 && t > 0 ? 180.0 : w);
    }
    std::vector<FigTick> ticks = figkit_tick_marks(axis, at);
    const std::vector<FigTick> texts = figkit_tick_marks(axis, read);
    for (std::size_t i = 0; i < ticks.size() && i < texts.size(); ++i) ticks[i].text = texts[i].text;
    return ticks;
  }
  if (!axis.logarithmic) return figkit_tick_marks(axis, at);
  std::vector<FigTick> ticks;
  for (const double t : at) ticks.push_back({fig_axis_map(axis, t), fig_tick_text(t)});
  return ticks;
}

}  // namespace

void mfig_reserve_legend(PlotFrame& frame) {
  const LegendLayout layout = legend_layout(frame);
  if (!layout.boxed || layout.labels.empty()) return;
  const std::array<double, 2> at = legend_corner(frame, layout.box_w, layout.box_h);
  frame.legend_at = at;
  frame.marks.push_back({at[0], at[1], at[0] + layout.box_w, at[1] + layout.box_h});
}

std::string mfig_frame_finish(PlotFrame frame, std::string_view x_label, std::string_view y_label,
                              std::string_view note) {
  std::string body;
  if (frame.categories) {
    // Each name as wide as the room between its neighbours allows.
    const double pitch = std::fabs(mfig_px(frame, 2) - mfig_px(frame, 1));
    for (std::size_t i = 0; i < frame.categories->size(); ++i) {
      fig_fragment(body, "<text class=\"{c}\" x=\"{}\" y=\"{:.0}\" text-anchor=\"middle\">",
                   {mfig_px(frame, static_cast<double>(i + 1)), k_x_tick_baseline}, {k_tick_text});
      fig_text_content_to(body, figkit_cut_to_width((*frame.categories)[i], k_tick_font, pitch - 8));
      body += "</text>";
    }
  } else {
    figkit_x_ticks(body, tick_marks(frame.x));
  }
  figkit_y_ticks(body, tick_marks(frame.y), !y_label.empty());
  figkit_frame_rect(body);
  if (!x_label.empty()) figkit_x_title(body, x_label, !y_label.empty());
  figkit_y_title(body, y_label);
  figkit_top_note(body, note);
  figkit_clip_to_frame(body);
  body += frame.body;
  body += "</g>";
  body += frame.overlay;
  legend(body, frame);
  return body;
}

// --- Small texts ---

std::string mfig_num(double x, unsigned digits) { return fig_measure_text(std::fabs(x) < 1e-12 ? 0.0 : x, digits); }

std::string mfig_length_text(double metres, unsigned digits, double sized_by) {
  const double size = std::fmax(std::fabs(metres), std::fabs(sized_by));
  if (size >= 1000) return mfig_num(metres / 1000, digits) + " km";
  if (size >= 1 || size == 0) return mfig_num(metres, digits) + " m";
  return fig_measure_text(metres * 1000, digits) + " mm";
}

std::string mfig_area_text(double square_metres, unsigned digits, double sized_by) {
  const double size = std::fmax(std::fabs(square_metres), std::fabs(sized_by));
  if (size >= 1e6) return mfig_num(square_metres / 1e6, digits) + " km²";
  if (size >= 1e4) return mfig_num(square_metres / 1e4, digits) + " ha";
  if (size >= 1 || size == 0) return mfig_num(square_metres, digits) + " m²";
  return fig_measure_text(square_metres * 1e4, digits) + " cm²";
}

std::string mfig_r_squared_text(double r2) {
  const std::string text = mfig_num6(r2);
  return r2 < 1 && text == "1" ? "R² > 0.999999" : "R² = " + text;
}

std::string mfig_fmt_num(double x) { return mfig_num6(x) + "°"; }

std::string mfig_fmt_lon(double x) {
  const double wrapped = std::remainder(x, 360.0);
  return mfig_fmt_num(wrapped == -180 ? 180.0 : wrapped);
}

unsigned mfig_digits_telling_apart(std::span<const double> values, unsigned fewest, unsigned most) {
  // As mfig_num writes them: below 1e-12, 0.
  std::vector<double> written;
  for (const double v : values) written.push_back(std::fabs(v) < 1e-12 ? 0.0 : v);
  return fig_digits_telling_apart(written, fewest, most);
}

std::string mfig_number_list_text(std::span<const double> values) {
  const unsigned digits = mfig_apart_digits(values);
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    // No grouping commas inside a list, where they would read as the commas between its numbers.
    std::string text = mfig_num(values[i], digits);
    std::erase(text, ',');
    out += text;
  }
  out += "]";
  return out;
}

InputValue mfig_floats_to_json(std::span<const double> values) {
  Json array = Json::array();
  for (const double v : values) array.push_back(Json(v));  // not finite: null
  return InputValue::json(std::move(array));
}

}  // namespace telvar::model
