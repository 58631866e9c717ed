// UTM zones and MGRS squares round the stated point: the capability re-solved at the centre of every cell
// of a longitude/latitude grid, its returned identifier printed in the cell, so that special zones and
// the square lettering show as the procedure computes them.
#include <algorithm>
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

std::optional<Figure> mfig_utm_zones(FigureContext& ctx) {
  const Answer& answer = *ctx.answer;
  const auto lat = engine_si_find(answer.si, "lat"), lon = engine_si_find(answer.si, "lon");
  if (!lat || !lon) return std::nullopt;
  const auto zone = engine_answer_number(answer, "zone");
  const auto central = engine_answer_number(answer, "central_meridian");
  const std::optional<std::string> band = figkit_value_text(answer.values, "band");
  if (!zone || !central || !band) return std::nullopt;

  const double w0 = *central - 3;
  const double band0 = band_south_edge(*lat);
  std::vector<CellLabel> labels;
  for (int i = -3; i <= 3; ++i) {
    const double p = i * k_zone_width + w0 + 3;
    // The model takes longitudes within ±180; the label keeps the unwrapped one, so the axis runs on.
    const double sent = p > 180 ? p - 360 : p < -180 ? p + 360 : p;
    for (int j = -2; j <= 2; ++j) {
      const double q = j * k_band_height + band0 + 4;
      if (!(q >= -80 && q < 84)) continue;
      const std::optional<Answer> cell = engine_resolve_numbers(ctx, {{"lat", q}, {"lon", sent}});
      if (!cell) continue;
      const auto cell_zone = engine_answer_number(*cell, "zone");
      const std::optional<std::string> cell_band = mfig_input_text(cell->values, "band");
      if (cell_zone && cell_band) labels.push_back({p, q, mfig_num6(*cell_zone) + *cell_band});
    }
  }
  if (labels.size() < 4) return std::nullopt;

  std::vector<double> xs, ys;
  for (const CellLabel& l : labels) {
    xs.insert(xs.end(), {l.x - 3, l.x + 3});
    ys.insert(ys.end(), {l.y - 4, l.y + 4});
  }
  std::optional<PlotFrame> frame = mfig_linear_frame(xs, ys, false);
  if (!frame) return std::nullopt;
  const auto [min_x, max_x] = *mfig_finite_range(xs);
  const auto [min_y, max_y] = *mfig_finite_range(ys);
  for (double x = min_x; x <= max_x + 1e-9; x += k_zone_width) {
    const MfigPoint line[] = {{x, min_y}, {x, max_y}};
    mfig_frame_line(*frame, line, 3, "");
  }
  for (double y = min_y; y <= max_y + 1e-9; y += k_band_height) {
    const MfigPoint line[] = {{min_x, y}, {max_x, y}};
    mfig_frame_line(*frame, line, 3, "");
  }
  mfig_keep_marker(*frame, *lon, *lat);
  for (const CellLabel& l : labels) mfig_text_at(*frame, l.x, l.y, 0, 5, "middle", k_legend_text, l.text);
  const MfigPoint meridian[] = {{*central, min_y}, {*central, max_y}};
  mfig_frame_dashed_line(*frame, meridian, 1, "central meridian " + mfig_fmt_num(*central));
  mfig_frame_label(*frame, *lon, *lat, "");
  const std::string body =
      mfig_frame_finish(std::move(*frame), "longitude [°]", "latitude [°]",
                        mfig_fmt_num(*lat) + ", " + mfig_fmt_num(*lon) + ": zone " + mfig_num6(*zone) + *band);

  const std::optional<std::string> hemisphere = figkit_value_text(answer.values, "hemisphere");
  if (!hemisphere) return std::nullopt;
  const std::string caption =
      "UTM zones (6° of longitude) and latitude bands (8°) round latitude " + mfig_fmt_num(*lat) + ", longitude " +
      mfig_fmt_num(*lon) +
      ": every label is the zone number and band letter the model returns for the cell's centre (" +
      std::to_string(labels.size()) +
      " runs); the grid lines are drawn at the 6° and 8° spacing, so a special zone shows where a label differs from "
      "its cell. Marked: zone " +
      mfig_num6(*zone) + ", band " + *band + " (" + *hemisphere + "), central meridian " + mfig_fmt_num(*central) + ".";
  return figkit_model_figure(ctx, "zones", "UTM zones and latitude bands round the point", caption, body, 340);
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
  const double x_first = *lon - std::floor(*lon - w), y_first = *lat - dy * std::floor((*lat - band0) / dy);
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

  const double xs[] = {w, east, *lon}, ys[] = {band0, band1, *lat};
  std::optional<PlotFrame> frame = mfig_linear_frame(xs, ys, false);
  if (!frame) return std::nullopt;
  // Each code's letters beside the dot of the point it was computed at.
  std::vector<MfigPoint> dots;
  for (const CellLabel& l : labels) dots.push_back({l.x, l.y});
  mfig_frame_dots(*frame, dots, 3, "");
  mfig_keep_marker(*frame, *lon, *lat);
  for (const CellLabel& l : labels)
    mfig_text_at(*frame, l.x, l.y, 7, 5, "start", l.text == own->letters ? k_value_text : k_legend_text, l.text);
  const MfigPoint meridian[] = {{central, band0}, {central, band1}};
  mfig_frame_dashed_line(*frame, meridian, 3, "central meridian of zone " + std::to_string(own->zone));
  mfig_frame_label(*frame, *lon, *lat, "");
  const std::string body = mfig_frame_finish(std::move(*frame), "longitude [°]", "latitude [°]", *mgrs);

  const std::string caption =
      "Inside the grid zone of the point (" + mfig_num6(w) + "° to " + mfig_num6(east) + "° longitude" +
      (east - w != k_zone_width ? std::string(", a zone of special width") : std::string()) + ", " +
      mfig_num6(band0) + "° to " + mfig_num6(band1) +
      "° latitude): at points every 1° of longitude and " + mfig_num6(dy) +
      "° of latitude, in step with the stated point, the model's MGRS code, of which the two letters of the 100 km "
      "square are printed beside each point (" +
      std::to_string(labels.size()) +
      " runs); the letters change along easting and northing, not along the graticule. Marked: " + mfig_num6(*lat) +
      "°, " + mfig_num6(*lon) + "° → " + *mgrs + " (square " + own->letters + ").";
  return figkit_model_figure(ctx, "zones", "MGRS 100 km squares in the grid zone", caption, body, 340);
}

}  // namespace telvar::model
