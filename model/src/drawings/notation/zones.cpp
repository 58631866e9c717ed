// UTM zones and MGRS squares round the stated point: the capability re-solved at the centre of every cell
// of a longitude/latitude grid, its returned identifier printed in the cell, so that special zones and
// the square lettering show as the procedure computes them.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/num.h"
#include "base/unicode.h"
#include "drawings/frame_marks.h"
#include "drawings/notation/notation_figures.h"
#include "drawings/plot_frame.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "solve/answer.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

constexpr double k_zone_width = 6;   // degrees of longitude
constexpr double k_band_height = 8;  // degrees of latitude

struct CellLabel {
  double x, y;
  std::string text;
};

double band_south_edge(double lat) { return std::floor(lat * 0.125) * k_band_height; }

// The latitude band of the grid zone: 8° tall, but the northernmost (X) runs 12°, from 72° to 84°.
std::pair<double, double> grid_band(double lat) {
  if (lat >= 72) return {72, 84};
  const double south = band_south_edge(lat);
  return {south, south + k_band_height};
}

// The longitudes a grid zone spans: 6° from zone · 6 − 186, but zone 32 of band V (56° to 64°) runs from
// 3° to 12° (31V keeps 0° to 3°), and in band X (72° to 84°) zones 31, 33, 35 and 37 run 9° or 12° wide
// where 32, 34 and 36 are not used.
std::pair<double, double> grid_zone_span(std::uint32_t zone, double band_south) {
  const double west = zone * k_zone_width - 186.0;
  if (band_south == 56 && zone == 31) return {0, 3};
  if (band_south == 56 && zone == 32) return {3, 12};
  if (band_south == 72) {
    switch (zone) {
      case 31: return {0, 9};
      case 33: return {9, 21};
      case 35: return {21, 33};
      case 37: return {33, 42};
      default: break;
    }
  }
  return {west, west + k_zone_width};
}

// A zone's stretch of one band, and the zone and band the model returned along it.
struct ZoneCell {
  double west, east, south, north;
  std::string text;
};

// The cell's label inside its cell, off the central meridian and the marked point: the middle, else the
// middle of either side of the meridian, each at the cell's middle height or a line above or below it;
// then the same places over the meridian; the middle when none is free (a cell too small for its label).
void write_cell_label(PlotFrame& frame, const ZoneCell& cell, double meridian) {
  const FigFont font = fig_class_font(k_legend_text).value_or(k_plain_font);
  constexpr double k_inset = 2;  // pixels kept clear of the cell's own edges
  const double left = mfig_px(frame, cell.west), right = mfig_px(frame, cell.east);
  const double top = mfig_py(frame, cell.north), bottom = mfig_py(frame, cell.south);
  const double m = mfig_px(frame, meridian), mid_y = (top + bottom) / 2 + font.size * 0.35;
  const double w = fig_text_width(cell.text, font);
  std::vector<MfigPlace> places;
  for (const double x : {(left + right) / 2, (left + std::clamp(m, left, right)) / 2, (std::clamp(m, left, right) + right) / 2,
                         left + k_inset + w / 2, right - k_inset - w / 2})
    for (const double y : {mid_y, mid_y - font.size - 4, mid_y + font.size + 4, top + k_inset + 0.76 * font.size,
                           bottom - k_inset - 0.24 * font.size})
      places.push_back({x, y, "middle"});
  const auto within = [&](const std::array<double, 4>& box) {
    return box[0] >= left + k_inset && box[2] <= right - k_inset && box[1] >= top + k_inset && box[3] <= bottom - k_inset;
  };
  // How much of the marker and the texts placed so far a box would cover.
  const auto covered = [&](const std::array<double, 4>& box) {
    double area = 0;
    for (const auto* boxes : {&frame.marks, &frame.text_boxes})
      for (const auto& b : *boxes)
        area += std::max(0.0, std::min(box[2], b[2]) - std::max(box[0], b[0])) *
                std::max(0.0, std::min(box[3], b[3]) - std::max(box[1], b[1]));
    return area;
  };
  // Off the meridian and everything placed first; else on the meridian, which breaks round a label; else,
  // in a cell too small for both, where the label hides least of the marker and the other texts.
  std::optional<MfigPlace> chosen;
  for (const bool off_meridian : {true, false}) {
    for (const MfigPlace& place : places) {
      const auto box = mfig_text_box(place, cell.text, font);
      if (!within(box) || (off_meridian && box[0] - 2 < m && m < box[2] + 2) || covered(box) > 0) continue;
      chosen = place;
      break;
    }
    if (chosen) break;
  }
  if (!chosen) {
    double least = std::numeric_limits<double>::infinity();
    for (const MfigPlace& place : places) {
      const auto box = mfig_text_box(place, cell.text, font);
      if (within(box) && covered(box) < least) least = covered(box), chosen = place;
    }
  }
  const MfigPlace place = chosen.value_or(places.front());
  mfig_append_text(frame.overlay, k_legend_text, place.x, place.y, "middle", cell.text);
  mfig_keep_text_box(frame, place, cell.text, font);
}

}  // namespace

std::optional<MgrsSquare> mfig_read_mgrs(std::string_view reference) {
  const std::string_view text = unicode::trim_white_space(reference);
  std::size_t digits = 0;
  std::uint64_t zone = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    zone = zone * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    if (zone > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  const std::string_view rest = text.substr(digits);
  if (unicode::utf8_count(rest) < 3) return std::nullopt;
  // The first character after the zone is the band letter; the next two name the square.
  const std::size_t second = unicode::utf8_offset(rest, 1), fourth = unicode::utf8_offset(rest, 3);
  return MgrsSquare{static_cast<std::uint32_t>(zone), std::string(rest.substr(second, fourth - second))};
}

namespace {

// Every zone edge, the widened and narrowed ones too, falls on a multiple of 3° of longitude: the model
// is asked once per 3° stretch of each band, and a line is drawn where its answer changes, so the cell
// of the point is as wide as the zone the answer names. 14 stretches: seven zones, the point's and three
// either side of it.
constexpr double k_stretch = 3;
constexpr int k_stretches = 14;
// Bands shown either side of the point's own.
constexpr int k_bands_round = 2;

// The bands round the point's own, k_bands_round on either side, each as tall as it is (X runs 12°).
std::vector<std::pair<double, double>> band_rows(double lat) {
  std::vector<std::pair<double, double>> rows{grid_band(lat)};
  for (int k = 0; k < k_bands_round && rows.front().first > -80; ++k)
    rows.insert(rows.begin(), grid_band(rows.front().first - 4));
  for (int k = 0; k < k_bands_round && rows.back().second < 84; ++k)
    rows.push_back(grid_band(rows.back().second + 4));
  return rows;
}

// The cells the model's answers make along the middle of each band, and the lines between them.
struct ZoneGrid {
  std::vector<ZoneCell> labels;
  std::vector<std::array<MfigPoint, 2>> edges;
  std::size_t runs = 0;
};

ZoneGrid read_zone_grid(FigureContext& ctx, std::span<const std::pair<double, double>> rows, double west) {
  const double east = west + k_stretches * k_stretch;
  ZoneGrid grid;
  for (const auto& [south, north] : rows) {
    const double q = (south + north) / 2;
    std::optional<std::string> run_text;
    double run_west = west;
    const auto close_run = [&](double at) {
      if (run_text) grid.labels.push_back({run_west, at, south, north, *run_text});
      grid.edges.push_back({MfigPoint{at, south}, MfigPoint{at, north}});
    };
    for (int i = 0; i < k_stretches; ++i) {
      const double p = west + (i + 0.5) * k_stretch;
      // The model takes longitudes within ±180; the axis keeps the unwrapped one, so it runs on.
      const double sent = p > 180 ? p - 360 : p < -180 ? p + 360 : p;
      const std::optional<Answer> cell = engine_resolve_numbers(ctx, {{"lat", q}, {"lon", sent}});
      ++grid.runs;
      std::optional<std::string> text;
      if (cell) {
        const auto cell_zone = engine_answer_number(*cell, "zone");
        const std::optional<std::string> cell_band = mfig_input_text(cell->values, "band");
        if (cell_zone && cell_band) text = mfig_num6(*cell_zone) + *cell_band;
      }
      const double at = west + i * k_stretch;
      if (i == 0) {
        grid.edges.push_back({MfigPoint{at, south}, MfigPoint{at, north}});
      } else if (text != run_text) {
        close_run(at);
        run_west = at;
      }
      run_text = text;
    }
    close_run(east);
  }
  return grid;
}

// The meridian runs through the point's own band, the grid zone it is the central meridian of: drawn
// on through the bands above and below it ran through their cells' names. It breaks where a label too
// wide for either side of it stands, so it strikes none.
void draw_central_meridian(PlotFrame& frame, double lat, double central) {
  const auto [south, north] = grid_band(lat);
  const double py_south = mfig_py(frame, south), py_north = mfig_py(frame, north);
  const auto latitude_at = [&](double py) { return south + (py - py_south) / (py_north - py_south) * (north - south); };
  std::vector<std::pair<double, double>> gaps;
  const double m = mfig_px(frame, central);
  for (const auto& box : frame.text_boxes)
    if (box[0] - 2 < m && m < box[2] + 2) {
      const double from = latitude_at(box[3] + 2), to = latitude_at(box[1] - 2);
      if (from < north && to > south) gaps.push_back({std::max(from, south), std::min(to, north)});
    }
  std::sort(gaps.begin(), gaps.end());
  std::vector<MfigPoint> meridian{{central, south}};
  for (const auto& [from, to] : gaps) {
    meridian.push_back({central, from});
    meridian.push_back({central, std::numeric_limits<double>::quiet_NaN()});
    meridian.push_back({central, to});
  }
  meridian.push_back({central, north});
  mfig_frame_dashed_line(frame, meridian, 1, "central meridian " + mfig_fmt_num(central));
}

}  // namespace

std::optional<Figure> mfig_utm_zones(FigureContext& ctx) {
  // Read: the point and its zone, then the model's zone and band over the grid round it.
  const Answer& answer = *ctx.answer;
  const auto lat = engine_si_find(answer.si, "lat"), lon = engine_si_find(answer.si, "lon");
  if (!lat || !lon) return std::nullopt;
  const auto zone = engine_answer_number(answer, "zone");
  const auto central = engine_answer_number(answer, "central_meridian");
  const std::optional<std::string> band = figkit_value_text(answer.values, "band");
  if (!zone || !central || !band || !(*lat >= -80 && *lat < 84)) return std::nullopt;
  const std::vector<std::pair<double, double>> rows = band_rows(*lat);
  // The axis runs unwrapped round the central meridian: longitude 180 stands at -180, beside zone 1's.
  const double lon_here = *lon + 360 * std::round((*central - *lon) / 360);
  // From the west edge of the zone three west of the point's.
  const double west = *central - 3 - 3 * k_zone_width, east = west + k_stretches * k_stretch;
  const ZoneGrid grid = read_zone_grid(ctx, rows, west);
  if (grid.labels.size() < 4) return std::nullopt;

  // Lay out and draw: the lines, the band edges, the labels, the meridian.
  const double xs[] = {west, east}, ys[] = {rows.front().first, rows.back().second};
  std::optional<PlotFrame> frame = mfig_linear_frame(xs, ys, false);
  if (!frame) return std::nullopt;
  frame->x.longitude = true;
  for (const auto& edge : grid.edges) mfig_frame_line(*frame, edge, 3, "");
  for (const auto& [south, north] : rows) {
    const MfigPoint line[] = {{west, south}, {east, south}};
    mfig_frame_line(*frame, line, 3, "");
  }
  const MfigPoint top[] = {{west, rows.back().second}, {east, rows.back().second}};
  mfig_frame_line(*frame, top, 3, "");
  mfig_keep_marker(*frame, lon_here, *lat);
  for (const ZoneCell& cell : grid.labels) write_cell_label(*frame, cell, *central);
  draw_central_meridian(*frame, *lat, *central);
  mfig_frame_label(*frame, lon_here, *lat, "");
  const std::string body =
      mfig_frame_finish(std::move(*frame), "longitude (°)", "latitude (°)",
                        mfig_fmt_num(*lat) + ", " + mfig_fmt_num(*lon) + ": zone " + mfig_num6(*zone) + *band);

  const std::optional<std::string> hemisphere = figkit_value_text(answer.values, "hemisphere");
  if (!hemisphere) return std::nullopt;
  const std::string caption =
      "UTM zones and latitude bands round latitude " + mfig_fmt_num(*lat) + ", longitude " + mfig_fmt_num(*lon) +
      ": the model was asked for the zone and band every 3° of longitude along the middle of each band (" +
      std::to_string(grid.runs) +
      " runs); a line is drawn where its answer changes and each cell carries the zone number and band letter it "
      "returned, so a widened or narrowed zone is drawn at its own width. Marked: zone " +
      mfig_num6(*zone) + ", band " + *band + " (" + *hemisphere + "), central meridian " + mfig_fmt_num(*central) + ".";
  return figkit_model_figure(ctx, "zones", "UTM zones and latitude bands round the point", caption, body, k_canvas_height);
}

std::optional<Figure> mfig_mgrs_squares(FigureContext& ctx) {
  const Answer& answer = *ctx.answer;
  const auto lat = engine_si_find(answer.si, "lat"), lon = engine_si_find(answer.si, "lon");
  const std::optional<std::string> mgrs = figkit_value_text(answer.values, "mgrs");
  if (!lat || !lon || !mgrs) return std::nullopt;
  const std::optional<MgrsSquare> own = mfig_read_mgrs(*mgrs);
  if (!own) return std::nullopt;

  const auto [band0, band1] = grid_band(*lat);
  const auto [w, east] = grid_zone_span(own->zone, band0);
  const double central = own->zone * k_zone_width - 183.0;  // a widened zone keeps its meridian
  // Points 1° apart across and an eighth of the band up (1°, 1.5° in the tall band), in step with the
  // stated point, so that it is one of them and its square's letters are printed where it is marked.
  const double dy = (band1 - band0) / 8;
  // The stated longitude within the zone's span: 180 is zone 1's west edge, -180.
  const double lon_here = *lon - 360 * std::floor((*lon - w) / 360);
  const double x_first = lon_here - std::floor(lon_here - w), y_first = *lat - dy * std::floor((*lat - band0) / dy);
  std::vector<CellLabel> labels;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 8; ++j) {
      const double x = x_first + i, y = y_first + j * dy;
      if (!std::isfinite(x) || !std::isfinite(y) || x >= east || y >= band1) continue;
      const NamedInput overrides[] = {{"lat", InputValue::real(y)}, {"lon", InputValue::real(x)}};
      const std::optional<Answer> cell = engine_resolve_with(ctx, overrides);
      if (!cell) continue;
      const std::optional<std::string> text = mfig_input_text(cell->values, "mgrs");
      if (!text) continue;
      if (const std::optional<MgrsSquare> square = mfig_read_mgrs(*text)) labels.push_back({x, y, square->letters});
    }
  if (labels.size() < 8) return std::nullopt;

  // Half a column of room east of the zone: the letters of its last column stand to the right of their
  // dots as all others do, not to the left, where they would read as the column before's ("WE WE").
  const double xs[] = {w, east + 0.5, lon_here}, ys[] = {band0, band1, *lat};
  std::optional<PlotFrame> frame = mfig_linear_frame(xs, ys, false);
  if (!frame) return std::nullopt;
  frame->x.longitude = true;
  // Each code's letters beside the dot of the point it was computed at.
  std::vector<MfigPoint> dots;
  for (const CellLabel& l : labels) dots.push_back({l.x, l.y});
  mfig_frame_dots(*frame, dots, 3, "");
  // The stated point's letters first, so that they take the place beside its marker.
  std::stable_partition(labels.begin(), labels.end(),
                        [&](const CellLabel& l) { return l.x == lon_here && l.y == *lat; });
  // Beside the dot while a column is wide enough for the widest letters and air before the next dot; in a
  // narrower one (a zone of double width) over it, centred: letters pushed off to make room read as the
  // neighbour's.
  const FigFont font = fig_class_font(k_legend_text).value_or(k_plain_font);
  double widest = 0;
  for (const CellLabel& l : labels) widest = std::max(widest, fig_text_width(l.text, font));
  const bool over = mfig_px(*frame, x_first + 1) - mfig_px(*frame, x_first) < 7 + widest + 12;
  // Over the dots the stated point's letters go over its marker's ring, placed before the marker is kept.
  if (!over) mfig_keep_marker(*frame, lon_here, *lat);
  for (const CellLabel& l : labels) {
    const bool stated = l.x == lon_here && l.y == *lat;
    mfig_text_at(*frame, l.x, l.y, over ? 0 : 7, over ? (stated ? -9 : -7) : 5, over ? "middle" : "start",
                 l.text == own->letters ? k_value_text : k_legend_text, l.text);
    if (over && stated) mfig_keep_marker(*frame, lon_here, *lat);
  }
  const MfigPoint meridian[] = {{central, band0}, {central, band1}};
  mfig_frame_dashed_line(*frame, meridian, 3, "central meridian of zone " + std::to_string(own->zone));
  mfig_frame_label(*frame, lon_here, *lat, "");
  const std::string body = mfig_frame_finish(std::move(*frame), "longitude (°)", "latitude (°)", *mgrs);

  const std::string caption =
      "Inside the grid zone of the point (" + mfig_num6(w) + "° to " + mfig_num6(east) + "° longitude" +
      (east - w != k_zone_width ? std::string(", a zone of special width") : std::string()) + ", " +
      mfig_num6(band0) + "° to " + mfig_num6(band1) +
      "° latitude): at points every 1° of longitude and " + mfig_num6(dy) +
      "° of latitude, in step with the stated point, the model's MGRS code, of which the two letters of the 100 km "
      "square are printed " + std::string(over ? "over" : "beside") + " each point (" +
      std::to_string(labels.size()) +
      " runs); the letters change along easting and northing, not along the graticule. Marked: " + mfig_num6(*lat) +
      "°, " + mfig_num6(*lon) + "° → " + *mgrs + " (square " + own->letters + ").";
  return figkit_model_figure(ctx, "zones", "MGRS 100 km squares in the grid zone", caption, body, k_canvas_height);
}

}  // namespace telvar::model
