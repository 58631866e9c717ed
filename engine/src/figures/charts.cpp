#include "charts.h"

// --- Ranges ---
// --- Line chart ---
// --- Bar chart ---

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>
#include <string_view>
#include <utility>

#include "base/num.h"
#include "document.h"
#include "plot_kit.h"
#include "text_width.h"
#include "values.h"

namespace telvar {


// --- Ranges ---

FigPlaneRanges fig_equal_scale_ranges(double x_min, double x_max, double y_min, double y_max) {
  // Half extents and centres from halves: ends near the largest double keep them finite.
  const double dx = x_max / 2 - x_min / 2, dy = y_max / 2 - y_min / 2;
  double half = std::isnan(dx) ? dy : std::isnan(dy) ? dx : std::max(dx, dy);
  if (!(half >= 0.5e-300)) half = 0.5e-300;
  const double h = 1.16 * half;
  const double hx = h * k_plot_frame.width() / k_plot_frame.height();
  const double cx = std::midpoint(x_min, x_max), cy = std::midpoint(y_min, y_max);
  FigPlaneRanges r{fig_finite_clamp(cx - hx), fig_finite_clamp(cx + hx), fig_finite_clamp(cy - h),
                   fig_finite_clamp(cy + h)};
  fig_range_pad(r.x_low, r.x_high);
  fig_range_pad(r.y_low, r.y_high);
  return r;
}

// --- Line chart ---

std::string fig_path_data(std::span<const std::optional<FigPoint>> points, const FigAxis& x, const FigAxis& y) {
  std::string out;
  bool pen_down = false;
  bool written = false;
  double last_y = 0.0, last_py = 0.0;
  for (const std::optional<FigPoint>& p : points) {
    if (!p || (x.logarithmic && p->x <= 0) || (y.logarithmic && p->y <= 0)) {
      pen_down = false;
      continue;
    }
    const double px = fig_axis_map(x, p->x), py = fig_axis_map(y, p->y);
    if (!std::isfinite(px) || !std::isfinite(py)) {
      pen_down = false;
      continue;
    }
    const bool jump = written && last_y * p->y < 0 && std::fabs(py - last_py) > 140.4;
    fig_fragment(out, !pen_down || jump ? "M{},{} " : "L{},{} ", {px, py});
    pen_down = written = true;
    last_y = p->y;
    last_py = py;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

double fig_legend(std::string& body, std::span<const FigLegendEntry> entries) {
  // The last four entries with a label, each in one room narrowed together while the row would run past
  // the canvas: from about 22 characters of the font, which leaves the note above the plot its line, to
  // about 6.
  std::vector<const FigLegendEntry*> shown;
  for (auto it = entries.rbegin(); it != entries.rend() && shown.size() < 4; ++it)
    if (!it->label.empty()) shown.push_back(&*it);
  std::vector<std::string> labels(shown.size());
  for (double room = 160;; room -= 8) {
    double total = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      labels[i] = figkit_cut_to_width(shown[i]->label, k_legend_font, room);
      total += fig_text_width(labels[i], k_legend_font) + 22;
    }
    if (total <= k_plot_frame.right - 4 || room <= 48) break;
  }
  // Written from the last entry backwards, each to the left of the one before.
  double x = k_plot_frame.right;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    x -= fig_text_width(labels[i], k_legend_font) + 22;
    figkit_key_row_entry(body, shown[i]->class_name, x, labels[i]);
  }
  return x;
}

namespace {

double mark_width(std::string_view text) { return fig_text_width(text, k_mark_font); }

// Whether a marked point's note "A = v at B = w" as shown keeps both its values; a text of another shape
// has none to lose.
bool keeps_values(std::string_view shown, std::string_view note) {
  const std::size_t named = note.find(" = ");
  const std::size_t at = named == std::string_view::npos ? named : note.find(" at ", named);
  if (at == std::string_view::npos) return true;
  const std::size_t equals = note.find(" = ", at + 4);
  return shown.find(note.substr(named, at - named)) != std::string_view::npos &&
         (equals == std::string_view::npos || shown.ends_with(note.substr(equals)));
}

// The note of the marked point, "A = v at B = w", as it is drawn in `room` pixels: whole when it fits, else
// cut at a word by its first name while its values fit (fig_cut_at_word), else by both names, else the
// names give way whole: the values and the varied input's name are what tell such notes apart. A text of
// another shape is cut at a word.
std::string cut_mark_note(std::string_view note, double room) {
  const auto cut = [](std::string_view t, double r) { return fig_cut_at_word(t, r, mark_width); };
  std::string shown = cut(note, room);
  const std::size_t named = note.find(" = ");
  const std::size_t at = named == std::string_view::npos ? named : note.find(" at ", named);
  if (at == std::string_view::npos) return shown;
  const std::string_view values = note.substr(named);
  if (shown == note || keeps_values(shown, note)) return shown;
  // The varied input's name of several words gives up words too, the first name cut to its least. A
  // one-word varied name ("populations[1]") is not cut inside.
  const std::size_t equals = note.find(" = ", at + 4);
  if (equals != std::string_view::npos && note.substr(at + 4, equals - at - 4).find(' ') != std::string_view::npos) {
    const std::string first =
        fig_cut_at_word(note.substr(0, named), mark_width("Mm\u2026"), mark_width, FigCut::inside_a_word);
    const std::string_view between = note.substr(named, at + 4 - named), tail = note.substr(equals);
    const double varied = room - mark_width(first) - mark_width(between) - mark_width(tail);
    std::string kept =
        first + std::string(between) + cut(note.substr(at + 4, equals - at - 4), varied) + std::string(tail);
    if (mark_width(kept) <= room) return kept;
  }
  // The value with its name before the place it was read at (the caption gives that): a note cut at its
  // front would leave a value no one can name.
  if (std::string kept(note.substr(0, at)); mark_width(kept) <= room) return kept;
  if (std::string kept = "\u2026" + std::string(values); mark_width(kept) <= room) return kept;
  return shown;
}

// A box on the canvas, y growing downwards.
struct Box {
  double x0, y0, x1, y1;
};

// Whether the segment from a to b passes through the box.
bool crosses(const Box& box, double ax, double ay, double bx, double by) {
  return fig_segment_crosses({ax, ay, bx, by}, box.x0, box.y0, box.x1, box.y1);
}

// The series as drawn: runs of canvas points between missing ones.
std::vector<std::vector<std::pair<double, double>>> drawn_runs(std::span<const FigLineSeries> series,
                                                               const FigAxis& xa, const FigAxis& ya) {
  std::vector<std::vector<std::pair<double, double>>> runs;
  for (const FigLineSeries& s : series) {
    runs.emplace_back();
    for (const std::optional<FigPoint>& p : s.points) {
      const double px = p ? fig_axis_map(xa, p->x) : NAN, py = p ? fig_axis_map(ya, p->y) : NAN;
      if (!std::isfinite(px) || !std::isfinite(py)) {
        if (!runs.back().empty()) runs.emplace_back();
        continue;
      }
      runs.back().emplace_back(std::clamp(px, -1e4, 1e4), std::clamp(py, -1e4, 1e4));
    }
  }
  return runs;
}

bool free_of(const Box& box, const std::vector<std::vector<std::pair<double, double>>>& runs) {
  for (const auto& run : runs) {
    if (run.size() == 1 && crosses(box, run[0].first, run[0].second, run[0].first, run[0].second)) return false;
    for (std::size_t i = 1; i < run.size(); ++i)
      if (crosses(box, run[i - 1].first, run[i - 1].second, run[i].first, run[i].second)) return false;
  }
  return true;
}

using Runs = std::vector<std::vector<std::pair<double, double>>>;

// The shaded bands and their key: its rows at the lower left of the plot, or in the first other corner
// that no drawn series crosses. The key's box, when there is a key.
std::optional<Box> draw_bands(std::string& body, std::span<const FigBandEntry> bands, const FigAxis& xa,
                              const Runs& runs) {
  std::vector<std::string_view> labels;  // distinct, in order of first occurrence
  const auto index_of = [&](std::string_view label) {
    const auto found = std::find(labels.begin(), labels.end(), label);
    if (found != labels.end()) return static_cast<std::size_t>(found - labels.begin());
    labels.push_back(label);
    return labels.size() - 1;
  };
  const std::size_t n = bands.size();
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i;
    while (j + 1 < n && bands[j + 1].label == bands[i].label) ++j;
    if (bands[i].label) {
      const std::size_t k = index_of(*bands[i].label);
      const double lo = i == 0 ? bands[0].x : std::midpoint(bands[i - 1].x, bands[i].x);
      const double hi = j + 1 == n ? bands[j].x : std::midpoint(bands[j].x, bands[j + 1].x);
      const double left = std::clamp(fig_axis_map(xa, lo), k_plot_frame.left, k_plot_frame.right);
      const double right = std::clamp(fig_axis_map(xa, hi), k_plot_frame.left, k_plot_frame.right);
      if (right > left) {
        body += "<rect class=\"";
        body += k_band_colours.series(k);
        fig_fragment(body, "\" x=\"{}\" y=\"{:.0}\" width=\"{}\" height=\"{:.0}\"/>",
                     {left, k_plot_frame.top, right - left, k_plot_frame.height()});
      }
    }
    i = j + 1;
  }
  const std::size_t k = std::min<std::size_t>(labels.size(), 4);
  if (k == 0) return std::nullopt;
  // The rows are cut to a room: the whole width of the plot first, then narrower ones while no corner is
  // free of the drawn series; with none free, the whole width at the lower left.
  const double low = 270.0 - 16.0 * static_cast<double>(k - 1), high = k_plot_frame.top + 18.0;
  const double height = 16.0 * static_cast<double>(k), widest_room = k_plot_frame.right - 8.0 - 104.0 - 16.0;
  std::vector<std::string> rows;
  double width = 0;
  auto box_at = [&](std::pair<double, double> corner) {
    return Box{corner.first - 2, corner.second - 13, corner.first + width + 2, corner.second - 13 + height + 2};
  };
  // Cuts the rows to the room and sets the key's width; whether a row was cut.
  const auto cut_rows = [&](double room) {
    rows.clear();
    width = 16.0;
    bool cut = false;
    for (std::size_t r = 0; r < k; ++r) {
      rows.push_back(figkit_cut_to_width(labels[r], k_legend_font, room));
      width = std::max(width, 16.0 + fig_text_width(rows.back(), k_legend_font));
      cut = cut || rows.back() != labels[r];
    }
    return cut;
  };
  std::optional<std::pair<double, double>> at;
  for (double room = widest_room; !at && room >= 96.0; room *= 0.8) {
    const bool cut = cut_rows(room);
    // (left, first baseline) of each corner, the lower left first.
    const double right = k_plot_frame.right - 8.0 - width;
    for (const std::pair<double, double>& corner : {std::pair{104.0, low}, {104.0, high}, {right, high}, {right, low}})
      if (free_of(box_at(corner), runs)) {
        at = corner;
        break;
      }
    if (!at && !cut && width - 16.0 < room * 0.8) break;  // a narrower room would cut nothing
  }
  if (!at) {
    cut_rows(widest_room);
    at = {104.0, low};
  }
  // The key on a plate of the card's colour, so that each pale swatch shows its band's tint as the band
  // does on the card; laid straight over another band it took that band's tint too.
  const Box plate = box_at(*at);
  fig_fragment(body, "<rect class=\"{c}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
               {plate.x0, plate.y0, plate.x1 - plate.x0, plate.y1 - plate.y0}, {k_value_plate_class});
  for (std::size_t r = 0; r < k; ++r) {
    const double y = at->second + 16.0 * static_cast<double>(r);
    body += "<rect class=\"";
    body += k_band_colours.series(r);
    fig_fragment(body, "\" x=\"{:.0}\" y=\"{}\" width=\"12\" height=\"10\"/><text class=\"{c}\" x=\"{:.0}\" y=\"{}\">",
                 {at->first, y - 9, at->first + 16, y}, {k_legend_text});
    fig_text_content_to(body, rows[r]);
    body += "</text>";
  }
  return box_at(*at);
}

struct NotePlace {
  double x, y;
  std::string_view anchor;
};

// Where the mark's note goes: beside the mark where no drawn series passes through the note, else in a
// free corner or along a free edge of the plot, else above the plot area (below the headline, on the side
// the legend leaves free). Nor over the key of the bands.
NotePlace mark_note_place(double px, double py, double w, const Runs& runs, const std::optional<Box>& key,
                          std::optional<double> legend_left, std::span<const std::pair<double, double>> dots,
                          bool middle = false) {
  constexpr double ascent = 13, descent = 4, pad = 2;
  auto box_of = [&](const NotePlace& place) {
    const double x0 = place.anchor == "start" ? place.x : place.anchor == "end" ? place.x - w : place.x - w / 2;
    return Box{x0 - pad, place.y - ascent - pad, x0 + w + pad, place.y + descent + pad};
  };
  auto overlap = [](const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; };
  const Box mark_box{px - 7, py - 7, px + 7, py + 7};
  auto usable = [&](const NotePlace& place) {
    const Box b = box_of(place);
    const bool inside = b.x0 >= k_plot_frame.left && b.x1 <= k_plot_frame.right && b.y0 >= k_plot_frame.top &&
                        b.y1 <= k_plot_frame.bottom;
    return inside && !overlap(b, mark_box) && !(key && overlap(b, *key)) && free_of(b, runs);
  };
  const double above = py - 10, below = py + 22;
  const NotePlace beside[] = {{px + 10, above, "start"}, {px - 10, above, "end"},
                              {px + 10, below, "start"}, {px - 10, below, "end"}};
  for (const NotePlace& place : beside)
    if (usable(place)) return place;
  // Away from its mark the note keeps clear of the drawn dots: right beside one it reads as that dot's.
  // Level with the note a dot reads as its owner from farther off than above or below it.
  constexpr double dot_air_x = 24, dot_air_y = 8;
  const auto usable_away = [&](const NotePlace& place) {
    const Box b = box_of(place);
    return usable(place) && std::none_of(dots.begin(), dots.end(), [&](const std::pair<double, double>& d) {
             return d.first > b.x0 - dot_air_x && d.first < b.x1 + dot_air_x && d.second > b.y0 - dot_air_y &&
                    d.second < b.y1 + dot_air_y;
           });
  };
  const double top = k_plot_frame.top + ascent + 6, bottom = k_plot_frame.bottom - descent - 6;
  const double left = k_plot_frame.left + 8, right = k_plot_frame.right - 8;
  const double centre = k_plot_frame.centre_x();
  const NotePlace edges[] = {{left, top, "start"},    {right, top, "end"},    {centre, top, "middle"},
                             {left, bottom, "start"}, {right, bottom, "end"}, {centre, bottom, "middle"}};
  for (const NotePlace& place : edges)
    if (usable_away(place)) return place;
  // Curves that hug the top and the bottom (shares near 1 and near 0) leave the plot's middle free: the
  // last place in the plot, taken only for a note the row above would not hold.
  if (middle)
    for (const double share : {0.5, 0.25, 0.75}) {
      const double y = k_plot_frame.top + share * (k_plot_frame.bottom - k_plot_frame.top) + ascent / 2;
      for (const NotePlace& place : {NotePlace{left, y, "start"}, NotePlace{right, y, "end"}, NotePlace{centre, y, "middle"}})
        if (usable_away(place)) return place;
    }
  if (legend_left) return {k_plot_frame.left, k_plot_frame.top - 6, "start"};
  return {k_plot_frame.right, k_plot_frame.top - 6, "end"};
}

// The share of their size by which values may differ and still be drawn as one.
constexpr double k_noise_share = 1e-9;

// Counts (every value a whole number) and whole-number inputs tick at whole numbers only.
bool all_whole(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v) && v == std::trunc(v); });
}

// A log axis only for values that really spread over decades: all positive, over more than three of
// them, and a quarter of the samples or more below a hundredth of the largest, where a linear axis would
// press them flat on its floor. A saw from near 0 to 60 spans decades only by its lowest tooth and stays
// linear; a quantity growing by a constant factor across the sweep goes log.
bool spread_over_decades(std::span<const double> ys, double low, double high) {
  if (!(low > 0) || !(high / low > 1000)) return false;
  const auto floor = static_cast<std::size_t>(
      std::count_if(ys.begin(), ys.end(), [high](double v) { return v < high / 100; }));
  return 4 * floor >= ys.size();
}

// The x axis over the inputs' range: logarithmic when asked and the range is positive, padded apart when
// its ends are equal; whole numbers only when every x of a discrete chart is whole.
FigAxis line_x_axis(std::span<const FigLineSeries> series, double x_low, double x_high, FigLineChartX x_kind) {
  const bool discrete = x_kind.discrete;
  FigAxis xa = fig_axis_across(x_low, x_high);
  if (x_kind.logarithmic && 0 < x_low && x_low < x_high) {
    xa.logarithmic = true;
    if (discrete) {
      xa.low /= 1.3;
      xa.high *= 1.3;
    }
  } else {
    const bool equal = xa.low == xa.high;
    fig_range_pad(xa.low, xa.high);
    if (discrete || equal) fig_range_widen(xa.low, xa.high, 0.06);
  }
  // Counts and whole-number inputs tick at whole numbers only.
  std::vector<double> xs;
  for (const FigLineSeries& s : series)
    for (const std::optional<FigPoint>& p : s.points)
      if (p) xs.push_back(p->x);
  xa.whole = discrete && !xs.empty() && all_whole(xs);
  return xa;
}

// The y axis over the points and the mark: logarithmic for values spread over decades, else linear over
// the values, narrowed to the middle ones (and the mark) when a few lie far out on a line (never for separate
// points); none without values.
std::optional<FigAxis> line_y_axis(std::span<const FigLineSeries> series, const std::optional<FigPoint>& mark,
                                   bool discrete) {
  std::vector<double> ys;
  for (const FigLineSeries& s : series)
    for (const std::optional<FigPoint>& p : s.points)
      if (p) ys.push_back(p->y);
  if (mark) ys.push_back(mark->y);
  if (ys.empty()) return std::nullopt;
  const bool whole_y = all_whole(ys);
  double m = std::numeric_limits<double>::infinity(), big = -m;
  for (const double v : ys) {
    if (std::isnan(v)) continue;
    m = std::min(m, v);
    big = std::max(big, v);
  }
  // Values apart by rounding noise only are one level: an axis stretched over their difference would
  // draw the noise as a rise as tall as the plot.
  if (m <= big && big - m <= k_noise_share * std::max(std::fabs(m), std::fabs(big))) m = big = std::midpoint(m, big);
  FigAxis ya;
  if (spread_over_decades(ys, m, big)) {
    ya = fig_axis_up(m / 1.3, big * 1.3, true);
  } else {
    double low = m, high = big;
    // Never for separate points: a dot off the axis is a value the chart does not show at all.
    if (ys.size() > 9 && !discrete) {
      std::sort(ys.begin(), ys.end());
      const std::size_t n = ys.size();
      const double q10 = ys[n / 10], q90 = ys[9 * n / 10];
      if (q90 > q10 && big - m > 8 * (q90 - q10)) {
        low = std::max(m, q10 - (q90 - q10));
        high = std::min(big, q90 + (q90 - q10));
        if (mark) {
          low = std::min(low, mark->y);
          high = std::max(high, mark->y);
        }
      }
    }
    fig_range_pad(low, high);
    fig_range_widen(low, high, 0.06);
    ya = fig_axis_up(low, high);
  }
  ya.whole = whole_y;
  return ya;
}

// Each series as its line (none over whole-number steps, which have no values between them) and, for a
// discrete chart or one of at most 12 points, its dots: the first 64 of them along a line, every one
// where no line is drawn.
void draw_line_series(std::string& body, std::span<const FigLineSeries> series, const FigAxis& xa,
                      const FigAxis& ya, bool discrete) {
  for (std::size_t i = 0; i < series.size(); ++i) {
    const FigLineSeries& s = series[i];
    const std::string d = xa.whole ? std::string() : fig_path_data(s.points, xa, ya);
    if (!d.empty()) {
      body += "<path class=\"";
      body += k_line_colours.series(i);
      body += "\" d=\"";
      body += d;
      body += "\"/>";
    }
    const std::size_t present = static_cast<std::size_t>(
        std::count_if(s.points.begin(), s.points.end(), [](const auto& p) { return p.has_value(); }));
    const bool every = discrete || present <= 12;
    std::size_t dots = 0;
    for (std::size_t k = 0; k < s.points.size(); ++k) {
      const std::optional<FigPoint>& p = s.points[k];
      if (!p) continue;
      // A point with gaps on both sides has no line through it: its dot is all that shows it.
      const bool alone = (k == 0 || !s.points[k - 1]) && (k + 1 == s.points.size() || !s.points[k + 1]);
      if (!every && !alone) continue;
      // Without a line through them the dots are the values themselves (81 nodes of a 9 x 9 grid): all
      // are drawn; the first 64 only of those a line already shows.
      if (!d.empty() && ++dots > 64) break;
      if (ya.logarithmic && p->y <= 0) continue;
      body += "<circle class=\"";
      body += k_dot_colours.series(i);
      fig_fragment(body, "\" cx=\"{}\" cy=\"{}\" r=\"3\"/>", {fig_axis_map(xa, p->x), fig_axis_map(ya, p->y)});
    }
  }
}

// The mark's ring at (px, py) and its note where it is read best: in the plot by the mark, else above the
// plot, sharing its row with the legend that begins at legend_left.
void draw_mark(std::string& body, const FigAxis& ya, double px, double py, std::string_view mark_label,
               const Runs& runs, const std::optional<Box>& key, std::optional<double> legend_left,
               std::span<const std::pair<double, double>> dots, bool top_row_free) {
  // No place in the plot holds a note wider than the plot: it is cut to that first.
  std::string label = cut_mark_note(mark_label, k_plot_frame.width() - 4);
  NotePlace place = mark_note_place(px, py, mark_width(label), runs, key, legend_left, dots);
  if (place.y < k_plot_frame.top) {
    // Above the plot the note shares its row with the legend: it ends before the legend begins.
    const double row = legend_left ? *legend_left - 8 - place.x : k_canvas_width;
    if (mark_width(label) > row) label = cut_mark_note(mark_label, row);
    // A shorter cut may find a place in the plot, by its mark: the widest that does, found by halving
    // over its room. It is drawn there when the row has no room for even a word; when the row cuts the
    // note too and it keeps both values and the first word of the name (a note by its mark reads best);
    // or when neither keeps the values and it is no shorter.
    std::optional<std::pair<std::string, NotePlace>> inside;
    double fits = 0, wide = k_plot_frame.width() - 4;
    for (int step = 0; step < 10; ++step) {
      const double room = (fits + wide) / 2;
      std::string cut = cut_mark_note(mark_label, room);
      const NotePlace at = mark_note_place(px, py, mark_width(cut), runs, key, legend_left, dots);
      if (at.y < k_plot_frame.top) {
        wide = room;
      } else {
        fits = room;
        inside.emplace(std::move(cut), at);
      }
    }
    const std::string_view first_word = mark_label.substr(0, mark_label.find(' '));
    if (inside && (mark_width(label) > row ||
                   (label != mark_label && keeps_values(inside->first, mark_label) &&
                    inside->first.starts_with(first_word)) ||
                   (!keeps_values(label, mark_label) && mark_width(inside->first) >= mark_width(label)))) {
      label = std::move(inside->first);
      place = inside->second;
    }
  }
  if (label != mark_label) {
    // A note that had to be cut goes whole to the row above the plot when that row holds it: from the
    // plot's left edge leftwards, as far as the turned title's column when no tick is written there.
    const std::vector<double> ticks = figkit_axis_ticks(ya);
    const bool tick_by_row = std::any_of(ticks.begin(), ticks.end(),
                                         [&](double t) { return fig_axis_map(ya, t) < k_plot_frame.top + 12; });
    const double row_end = legend_left ? *legend_left - 8 : k_canvas_width - 4;
    const double x = std::min(k_plot_frame.left, std::floor((row_end - mark_width(mark_label)) * 10) / 10);
    if (x >= (tick_by_row ? k_plot_frame.left : k_y_title_column)) {
      label = mark_label;
      place = {x, k_plot_frame.top - 6, "start"};
    }
  }
  // A note the legend's row does not hold goes to the plot's middle where that is free, whole or cut as
  // little as keeps it there; else it is cut inside a word, for it never runs into the legend.
  if (place.y < k_plot_frame.top && legend_left && place.anchor == "start" &&
      mark_width(label) > *legend_left - 8 - place.x) {
    for (std::string cut(mark_label), shorter;; cut = shorter) {
      const NotePlace at = mark_note_place(px, py, mark_width(cut), runs, key, legend_left, dots, true);
      if (at.y > k_plot_frame.top) {
        label = cut;
        place = at;
        break;
      }
      shorter = cut_mark_note(mark_label, mark_width(cut) - 24);
      if (shorter.size() >= cut.size()) break;
    }
    if (place.y < k_plot_frame.top) label = figkit_cut_to_width(label, k_mark_font, *legend_left - 8 - place.x);
  }
  // A note cut where it stands goes whole onto the two rows above the plot when no header and no legend
  // takes them: the value on the first, where it is taken at on the second.
  const std::size_t at = mark_label.find(" at ", mark_label.find(" = "));
  if (label != mark_label && top_row_free && !legend_left && at != std::string_view::npos) {
    const std::string_view head = mark_label.substr(0, at), tail = mark_label.substr(at + 1);
    const double widest = std::max(mark_width(head), mark_width(tail));
    if (widest <= k_top_note_room) {
      const double x = std::clamp(k_canvas_width - 4 - widest, k_y_title_column, k_plot_frame.left);
      fig_fragment(body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"6\"/>", {px, py}, {k_marker_class});
      for (const auto& [text, y] : {std::pair{head, 20.0}, std::pair{tail, k_plot_frame.top - 6}}) {
        fig_fragment(body, "<text class=\"{c}\" x=\"{:.0}\" y=\"{:.0}\">", {x, y}, {k_mark_text});
        fig_text_content_to(body, text);
        body += "</text>";
      }
      return;
    }
  }
  fig_fragment(body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"6\"/><text class=\"{c}\" x=\"{}\" y=\"{}\"",
               {px, py, place.x, place.y}, {k_marker_class, k_mark_text});
  body += " text-anchor=\"";
  body += place.anchor;
  body += "\">";
  fig_text_content_to(body, label);
  body += "</text>";
}

}  // namespace

std::string fig_line_chart(std::span<const FigLineSeries> series, std::span<const FigBandEntry> bands,
                           double x_low, double x_high, std::string_view x_label, std::string_view y_label,
                           const std::optional<FigPoint>& mark, std::string_view mark_label,
                           std::string_view headline, FigLineChartX x_kind) {
  const FigAxis xa = line_x_axis(series, x_low, x_high, x_kind);
  const std::optional<FigAxis> ya = line_y_axis(series, mark, x_kind.discrete);

  std::string body;
  const Runs runs = ya ? drawn_runs(series, xa, *ya) : Runs{};
  std::optional<Box> key;
  if (!bands.empty()) key = draw_bands(body, bands, xa, runs);
  figkit_axes(body, xa, ya, x_label, y_label, headline);

  if (!ya) {
    if (mark) {
      const double px = fig_axis_map(xa, mark->x);
      fig_fragment(body, "<line class=\"{c}\" x1=\"{}\" y1=\"{:.0}\" x2=\"{}\" y2=\"{:.0}\"/>",
                   {px, k_plot_frame.top, px, k_plot_frame.bottom}, {k_outline_class});
    }
    return body;
  }
  figkit_clip_to_frame(body);
  draw_line_series(body, series, xa, *ya, x_kind.discrete);
  body += "</g>";
  std::optional<double> legend_left;
  if (series.size() >= 2) {
    std::vector<FigLegendEntry> entries;
    for (std::size_t i = 0; i < series.size(); ++i)
      entries.push_back({series[i].name, std::string(k_bar_colours.series(i))});
    legend_left = fig_legend(body, entries);
  }
  if (mark && (!ya->logarithmic || mark->y > 0)) {
    // The dots drawn as the values themselves (draw_line_series), the mark's own aside.
    std::vector<std::pair<double, double>> dots;
    for (const FigLineSeries& s : series) {
      const auto present = std::count_if(s.points.begin(), s.points.end(), [](const auto& p) { return p.has_value(); });
      if (!x_kind.discrete && present > 12) continue;
      for (const std::optional<FigPoint>& p : s.points)
        if (p && !(p->x == mark->x && p->y == mark->y)) dots.emplace_back(fig_axis_map(xa, p->x), fig_axis_map(*ya, p->y));
    }
    draw_mark(body, *ya, fig_axis_map(xa, mark->x), fig_axis_map(*ya, mark->y), mark_label, runs, key, legend_left,
              dots, headline.empty());
  }
  return body;
}

// --- Bar chart ---

namespace {

// Every k-th bar is named, k the least that keeps at most 14 names under the chart.
std::size_t bar_name_step(std::size_t n) { return std::max<std::size_t>((n + 13) / 14, 1); }

}  // namespace

double fig_bar_name_room(std::size_t n) {
  const double slot = k_plot_frame.width() / static_cast<double>(std::max<std::size_t>(n, 1));
  return slot * static_cast<double>(bar_name_step(n)) - 8;
}

double fig_bar_name_wide_room(std::size_t n) {
  return 2 * fig_bar_name_room(n) + 8;
}

std::vector<std::string> fig_bar_name_lines(std::string_view name, double room) {
  const auto fits = [room](std::string_view t) { return fig_text_width(t, k_tick_font) <= room; };
  // Past a bound no two lines of the widest room hold, a name is cut before it is measured.
  const std::string bounded = fig_cut_text(name, 120);
  name = bounded;
  if (fits(name)) return {std::string(name)};
  // The first line takes the words that fit it; the rest go to the second.
  const auto word_end = [name](std::size_t from) {
    const std::size_t blank = name.find(' ', from);
    return blank == std::string_view::npos ? name.size() : blank;
  };
  const std::size_t start = name.find_first_not_of(' ');
  if (start == std::string_view::npos) return {std::string(name)};
  std::size_t end = word_end(start);
  if (end == name.size() || !fits(name.substr(start, end - start)))
    return {figkit_cut_to_width(name.substr(start), k_tick_font, room)};
  while (true) {
    const std::size_t next = name.find_first_not_of(' ', end);
    if (next == std::string_view::npos) break;
    const std::size_t further = word_end(next);
    if (!fits(name.substr(start, further - start))) break;
    end = further;
  }
  const std::size_t rest = name.find_first_not_of(' ', end);
  if (rest == std::string_view::npos) return {std::string(name.substr(start, end - start))};
  return {std::string(name.substr(start, end - start)), figkit_cut_to_width(name.substr(rest), k_tick_font, room)};
}

namespace {

// How the bars of a chart stand: their slots and widths, how their values are written, and the axis.
struct BarLayout {
  std::span<const FigBarSeries> series;
  double lo = 0, hi = 0;  // the least and greatest value, NaN aside
  std::size_t n = 0;      // categories
  std::size_t s = 0;      // bars in a category's slot, at least 1
  double slot = 0, w = 0, drawn = 0, pitch = 0;
  bool stagger = false, values_shown = false;
  bool rows_local = true;  // a staggered series' rows past its bars' neighbours, not the longest bar
  unsigned value_digits = 4;
  bool apart_stagger = false;  // staggered only for the digits that tell alike-written values apart
  FigAxis axis;

  // Whether every value written with the digits fits the room.
  bool all_fit(unsigned digits, double room) const {
    for (const FigBarSeries& one : series)
      for (const std::optional<double>& v : one.values)
        if (v && fig_text_width(fig_measure_text(*v, digits), k_bold_font) + 4 > room) return false;
    return true;
  }

  // The share of the plot's height a bar may take and leave its value room inside the frame: the value
  // sits 4 px past the bar's end, 14 px tall with its descenders, and 3 px off the frame; a staggered row
  // 14 px more.
  FigAxis axis_for(bool staggered) const {
    FigAxis out = fig_axis_up(0, 1);
    const double reach = values_shown ? 1 - (21 + (staggered ? 14 : 0)) / k_plot_frame.height() : 1.0;
    if (lo > 0 && hi / lo > 10000) {
      out.logarithmic = true;
      out.low = lo / 1.3;
      out.high = fig_finite_clamp(hi <= lo ? 1.3 * 10 * lo : 1.3 * hi);
      const double decades = std::log10(hi) - std::log10(out.low);
      out.high = std::max(out.high, fig_finite_clamp(out.low * std::pow(10.0, decades / reach)));
    } else {
      double a = std::min(lo, 0.0), b = std::max(hi, 0.0);
      fig_range_pad(a, b);
      out.low = a;
      out.high = b;
      fig_range_widen(out.low, out.high, 0.06);
      // Room at one end shrinks the other's share a little: a few rounds settle both.
      for (int round = 0; round < 4 && values_shown; ++round) {
        if (hi > 0) out.high = std::max(out.high, fig_beyond(out.low, hi, 1 / reach));
        if (lo < 0) out.low = std::min(out.low, fig_beyond(out.high, lo, 1 / reach));
      }
    }
    return out;
  }

  double y_of(double v) const { return fig_axis_map(axis, v); }
  double zero_y() const { return axis.logarithmic ? k_plot_frame.bottom : y_of(0); }

  // The baseline of a value's text over (or under) its bar; staggered values stand in two rows past the
  // longest bar of their sign that they span, so that none sits on a bar: of their group of series; of
  // one series, their own bar and its two neighbours where the rows then keep apart, else the chart's
  // longest. (Only the chart's longest put a short bar's value level with the long one's end: -0.22
  // read as -1.) A value pushed past its own bar's end gets a leader to it.
  double value_y(double v, bool outer, std::size_t g) const {
    const bool up = axis.logarithmic || v >= 0;
    double reference = v;
    const auto reach = [&](const std::optional<double>& other) {
      if (other && !std::isnan(*other)) reference = up ? std::max(reference, *other) : std::min(reference, *other);
    };
    if (stagger && s >= 2)
      for (const FigBarSeries& one : series)
        if (g < one.values.size()) reach(one.values[g]);
    if (stagger && s == 1 && !rows_local) reference = up ? hi : lo;
    if (stagger && s == 1 && rows_local)
      for (const std::size_t k : {g - 1, g + 1})
        if (k < series[0].values.size()) reach(series[0].values[k]);  // g - 1 wraps past the end for g = 0
    const double y = y_of(reference), y0 = zero_y(), top = std::min(y, y0);
    double ty = up ? top - 4 : top + std::fabs(y - y0) + 13;
    if (outer) ty += up ? -14 : 14;
    // Inside the plot frame, off its edges: at the end of a bar that reaches one.
    return std::clamp(ty, 55.0, k_plot_frame.bottom - 5);
  }

  // A staggered value wider than its bar stays inside the plot frame, off its edges.
  double value_x(double centre, double half) const {
    return stagger ? std::clamp(centre, k_plot_frame.left + half + 2, k_plot_frame.right - half - 2) : centre;
  }

  // The left edge of series j's bar in group g.
  double bar_x(std::size_t g, std::size_t j) const {
    return (static_cast<double>(g) + 0.5) * slot + k_plot_frame.left - static_cast<double>(s) * w / 2 +
           static_cast<double>(j) * w;
  }
};

// The bars' slots and widths, and their values written over them when each fits the pitch of the bars
// beside it: with the answer's six digits where they fit, so that a bar repeats its value as the answer
// writes it. Where six digits are too wide for one pitch but fit two, they stagger, every other bar's a row
// further out, in two rows past the longest bars; else four digits. None when no bar has a value.
std::optional<BarLayout> bar_layout(std::size_t categories, std::span<const FigBarSeries> series) {
  BarLayout layout;
  layout.series = series;
  bool any = false;
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const FigBarSeries& one : series)
    for (const std::optional<double>& v : one.values) {
      if (!v) continue;
      any = true;
      if (std::isnan(*v)) continue;
      lo = std::min(lo, *v);
      hi = std::max(hi, *v);
    }
  if (categories == 0 || !any) return std::nullopt;
  layout.lo = lo;
  layout.hi = hi;
  layout.n = categories;
  layout.s = std::max<std::size_t>(series.size(), 1);
  const std::size_t n = layout.n, s = layout.s;
  layout.slot = k_plot_frame.width() / static_cast<double>(n);
  layout.w = std::min(0.78 * layout.slot / static_cast<double>(s), 60.0);
  layout.drawn = std::max(layout.w - 1, 1.0);
  layout.pitch = s >= 2 ? layout.w : layout.slot;
  const bool six_fit = layout.all_fit(6, layout.pitch);
  layout.stagger = !six_fit && s * n >= 2 && s * n <= 16 && layout.all_fit(6, 2 * layout.pitch);
  layout.value_digits = six_fit || layout.stagger ? 6 : 4;
  layout.values_shown = s * n <= 16 && (layout.value_digits == 6 || layout.all_fit(4, layout.pitch));
  // Different values that six digits write alike (five latitudes all "89.999") take the digits that tell
  // them apart where those fit: bars of one height with one number would say the values are equal.
  if (layout.value_digits == 6) {
    std::vector<double> all;
    for (const FigBarSeries& one : series)
      for (const std::optional<double>& v : one.values)
        if (v) all.push_back(*v);
    const unsigned apart = fig_apart_digits(all);
    if (apart > 6 && layout.all_fit(apart, layout.stagger ? 2 * layout.pitch : layout.pitch)) {
      layout.value_digits = apart;
    } else if (apart > 6 && !layout.stagger && s * n >= 2 && layout.all_fit(apart, 2 * layout.pitch)) {
      layout.value_digits = apart;
      layout.stagger = layout.apart_stagger = true;
    }
  }
  layout.axis = layout.axis_for(layout.stagger);
  return layout;
}

// Whether no staggered value touches another value or another bar.
bool staggered_values_apart(const BarLayout& layout) {
  const std::size_t n = layout.n, s = layout.s;
  const double w = layout.w;
  std::vector<std::array<double, 4>> texts, bars;
  for (std::size_t g = 0; g < n; ++g)
    for (std::size_t j = 0; j < s; ++j) {
      const std::optional<double>& v = g < layout.series[j].values.size() ? layout.series[j].values[g] : std::nullopt;
      if (!v || (layout.axis.logarithmic && *v <= 0)) continue;
      const double x = layout.bar_x(g, j);
      const double half = fig_text_width(fig_measure_text(*v, layout.value_digits), k_bold_font) / 2 + 1;
      const double c = layout.value_x(x + w / 2, half);
      const double ty = layout.value_y(*v, (g * s + j) % 2 == 1, g);
      // As tall as the capitals above the baseline and the descenders below it.
      texts.push_back({c - half, ty - 0.76 * k_bold_font.size, c + half, ty + 0.24 * k_bold_font.size});
      const double y = layout.y_of(*v), y0 = layout.zero_y();
      bars.push_back({x, std::min(y, y0), x + w, std::max(y, y0)});
    }
  const std::size_t count = texts.size();
  bool apart = true;
  for (std::size_t a = 0; a < count && apart; ++a)
    for (std::size_t b = 0; b < count && apart; ++b)
      if (b != a) apart = !fig_boxes_overlap(texts[a], texts[b]) && !fig_boxes_overlap(texts[a], bars[b]);
  return apart;
}

// Staggered values are kept only when they keep apart, in rows by their own bars or else past the longest;
// else the values take four digits, in one row.
void keep_staggered_values_apart(BarLayout& layout) {
  if (!layout.stagger) return;
  if (staggered_values_apart(layout)) return;
  layout.rows_local = false;
  if (staggered_values_apart(layout)) return;
  layout.stagger = false;
  // Back to one row of six digits, which fitted; four would round the alike values further together.
  layout.value_digits = layout.apart_stagger ? 6 : 4;
  layout.values_shown = layout.s * layout.n <= 16 && layout.all_fit(layout.value_digits, layout.pitch);
  layout.axis = layout.axis_for(false);
}

// Group g's bars, each with its value when the values are shown, coloured by series or, for one series,
// by whether the group is highlighted.
void draw_bar_group(std::string& body, const BarLayout& layout, std::size_t g,
                    std::span<const std::size_t> highlighted) {
  const std::span<const FigBarSeries> series = layout.series;
  const double base = layout.zero_y();
  const bool by_series = series.size() >= 2 || highlighted.empty();
  for (std::size_t j = 0; j < series.size(); ++j) {
    const std::vector<std::optional<double>>& values = series[j].values;
    if (g >= values.size() || !values[g] || (layout.axis.logarithmic && *values[g] <= 0)) continue;
    const double v = *values[g];
    const double x = layout.bar_x(g, j);
    const double y = layout.y_of(v);
    const double top = std::min(y, base);
    const double height = std::max(std::fabs(y - base), 0.5);
    std::string_view cls = k_bar_colours.series(j);
    if (!by_series) {
      const bool marked = std::find(highlighted.begin(), highlighted.end(), g) != highlighted.end();
      cls = marked ? k_bar_colours.series(0) : k_bar_colours.muted();
    }
    body += "<rect class=\"";
    body += cls;
    fig_fragment(body, "\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", {x, top, layout.drawn, height});
    if (layout.values_shown) {
      const double ty = layout.value_y(v, layout.stagger && (g * layout.s + j) % 2 == 1, g);
      const std::string text = fig_measure_text(v, layout.value_digits);
      const double tx = layout.value_x(x + layout.w / 2, fig_text_width(text, k_bold_font) / 2 + 1);
      // A value more than a row past its bar's end is tied to it down its own slot, which no other bar takes.
      const double end = v >= 0 || layout.axis.logarithmic ? top : top + height;
      const double near = v >= 0 || layout.axis.logarithmic ? ty + 0.24 * k_bold_font.size : ty - 0.76 * k_bold_font.size;
      if (std::fabs(near - end) > 16)
        fig_fragment(body, "<line class=\"{c}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
                     {x + layout.w / 2, end, x + layout.w / 2, near + (near > end ? -2 : 2)}, {k_leader_class});
      fig_fragment(body, "<text class=\"{c}\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">", {tx, ty}, {k_bold_text});
      fig_text_content_to(body, text);
      body += "</text>";
    }
  }
}

}  // namespace

std::string fig_bar_chart(std::span<const std::string> categories, std::span<const FigBarSeries> series,
                          std::span<const std::size_t> highlighted, std::string_view x_label,
                          std::string_view y_label, std::string_view note) {
  std::optional<BarLayout> layout = bar_layout(categories.size(), series);
  if (!layout) return {};
  keep_staggered_values_apart(*layout);

  std::string body;
  figkit_axes(body, std::nullopt, layout->axis, x_label, y_label, note);

  const std::size_t n = layout->n;
  const std::size_t step = bar_name_step(n);
  // Each named bar's name in the room under it, on two lines where one is too narrow; the first lines of
  // all names rise a little when any takes a second, so that it keeps clear of an axis title below.
  // Where that still cuts a name, the named bars' names alternate between the two lines instead, each
  // then as wide as two named bars' slots (the first and last moved inward to stay on the canvas where
  // their neighbour on the line leaves room): fewer names cut, or none.
  std::vector<std::vector<std::string>> names(n);
  bool two_lines = false;
  std::size_t cut = 0, cut_staggered = 0;
  std::vector<std::string> alternate(n);
  std::vector<double> centres(n), at(n);
  const double room = fig_bar_name_room(n), wide_room = fig_bar_name_wide_room(n);
  const auto is_cut = [&](std::size_t g, const std::string& line) {
    return line.find("\u2026") != std::string::npos && categories[g].find("\u2026") == std::string::npos;
  };
  for (std::size_t g = 0; g < n; g += step) {
    names[g] = fig_bar_name_lines(categories[g], room);
    two_lines = two_lines || names[g].size() > 1;
    cut += std::any_of(names[g].begin(), names[g].end(), [&](const std::string& line) { return is_cut(g, line); });
    centres[g] = (static_cast<double>(g) + 0.5) * layout->slot + k_plot_frame.left;
    alternate[g] = figkit_cut_to_width(categories[g], k_tick_font, wide_room);
    const double w = fig_text_width(alternate[g], k_tick_font);
    at[g] = centres[g];
    if (w / 2 + 4 <= k_canvas_width - w / 2 - 4) at[g] = std::clamp(centres[g], w / 2 + 4, k_canvas_width - w / 2 - 4);
    if (at[g] != centres[g]) {
      // Moved inward only where its neighbours on the line leave room; else cut in place.
      const std::size_t apart = 2 * step;  // the next name on the same line
      const double left = g >= apart ? at[g - apart] + fig_text_width(alternate[g - apart], k_tick_font) / 2 + 8 : 0;
      const double right = g + apart < n ? centres[g + apart] -
                                               std::min(fig_text_width(categories[g + apart], k_tick_font), wide_room) / 2 - 8
                                         : k_canvas_width;
      if (at[g] - w / 2 < left || at[g] + w / 2 > right) {
        const double edge_room = 2 * std::min(centres[g], k_canvas_width - centres[g]) - 8;
        alternate[g] = figkit_cut_to_width(categories[g], k_tick_font, std::min(wide_room, edge_room));
        at[g] = centres[g];
      }
    }
    cut_staggered += is_cut(g, alternate[g]);
  }
  const bool staggered = n > step && cut_staggered < cut;
  for (std::size_t g = 0; g < n; ++g) {
    draw_bar_group(body, *layout, g, highlighted);
    const double c = staggered ? at[g] : centres[g];
    const std::vector<std::string> none;
    const std::vector<std::string>& lines =
        g % step != 0 ? none : staggered ? std::vector<std::string>{alternate[g]} : names[g];
    for (std::size_t line = 0; line < lines.size(); ++line) {
      const double y = staggered   ? k_x_name_first_baseline + k_x_name_line_step * static_cast<double>(g / step % 2)
                       : two_lines ? k_x_name_first_baseline + k_x_name_line_step * static_cast<double>(line)
                                   : k_x_tick_baseline;
      fig_fragment(body, "<text class=\"{c}\" x=\"{}\" y=\"{:.0}\" text-anchor=\"middle\">", {c, y}, {k_tick_text});
      fig_text_content_to(body, lines[line]);
      body += "</text>";
    }
  }
  if (series.size() >= 2) {
    std::vector<FigLegendEntry> entries;
    for (std::size_t j = 0; j < series.size(); ++j)
      entries.push_back({series[j].name, std::string(k_bar_colours.series(j))});
    fig_legend(body, entries);
  }
  return body;
}

std::string fig_bars_one_highlight(std::span<const std::string> categories, const FigBarSeries& series,
                                   std::optional<std::size_t> highlighted, std::string_view x_label,
                                   std::string_view y_label, std::string_view note) {
  std::vector<std::size_t> marks;
  if (highlighted) marks.push_back(*highlighted);
  return fig_bar_chart(categories, std::span<const FigBarSeries>(&series, 1), marks, x_label, y_label, note);
}

}  // namespace telvar
