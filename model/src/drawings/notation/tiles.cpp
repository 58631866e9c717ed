// Web-map tiles and geohash cells: the tile the model returns for every cell of a grid round the point,
// shaded so that the tile boundaries appear, and the cell of each prefix of a geohash as the model decodes
// it, nested.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>

#include "base/num.h"
#include "base/unicode.h"
#include "drawings/frame_marks.h"
#include "drawings/geodesy/map_points.h"
#include "drawings/grids.h"
#include "drawings/notation/notation_figures.h"
#include "drawings/plot_frame.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/values.h"
#include "solve/answer.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

constexpr int k_tile_cells = 18;                // cells along each side of the tile grid (at most 32)
constexpr std::size_t k_tile_label_cells = 14;  // cells a tile needs before it is labelled
constexpr std::size_t k_geohash_levels_max = 5;
constexpr double k_label_air = 8;  // pixels between a tile's name and its neighbours' names, every way
constexpr double k_mercator_lat = 85.0511;      // the latitude where the square web map ends

// A tile number as a whole number: saturating, not-a-number as 0.
std::int64_t whole(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// A tile named by its column and row as its address writes them, ungrouped ("x 131159, y 86353"): the
// letters say which number is which, so the comma between them reads as no thousands separator.
std::string tile_name(std::int64_t x, std::int64_t y) {
  return "x " + std::to_string(x) + ", y " + std::to_string(y);
}

struct TileTally {
  std::size_t cells = 0;  // grid samples the model places in the tile
};

// A tile's edges in degrees (west, south, east, north) from its column and row at the zoom: the map is
// 2^zoom tiles across from 180° W and down from the square map's north edge, rows evenly spaced in the
// Mercator ordinate. The sampled grid only says which tiles show; they are drawn at these edges.
std::array<double, 4> tile_edges(std::int64_t x, std::int64_t y, double z) {
  constexpr double pi = 3.14159265358979323846;
  const double n = std::pow(2.0, z);
  const auto lat = [&](double row) { return std::atan(std::sinh(pi * (1 - 2 * row / n))) * 180 / pi; };
  return {static_cast<double>(x) / n * 360 - 180, lat(static_cast<double>(y) + 1),
          static_cast<double>(x + 1) / n * 360 - 180, lat(static_cast<double>(y))};
}

struct GeohashLevel {
  std::string prefix;
  double lat_center, lon_center, lat_error, lon_error;
};

// One panel of the nested cells: a ring per level and the full code's centre.
std::optional<std::string> mfig_geohash_panel(double lon_center, double lat_center,
                                              std::span<const GeohashLevel> levels) {
  std::vector<double> xs, ys;
  for (const GeohashLevel& l : levels) {
    xs.insert(xs.end(), {l.lon_center - l.lon_error, l.lon_center + l.lon_error});
    ys.insert(ys.end(), {l.lat_center - l.lat_error, l.lat_center + l.lat_error});
  }
  std::optional<PlotFrame> frame = mfig_linear_frame(xs, ys, false);
  if (!frame) return std::nullopt;
  frame->x.longitude = true;
  constexpr std::size_t k_slots[] = {3, 1, 0};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const GeohashLevel& l = levels[i];
    const double w = l.lon_center - l.lon_error, e = l.lon_center + l.lon_error;
    const double s = l.lat_center - l.lat_error, n = l.lat_center + l.lat_error;
    const MfigPoint ring[] = {{w, s}, {e, s}, {e, n}, {w, n}};
    const std::string quoted = "'" + l.prefix + "'";
    mfig_plot_shape(*frame, ring, k_slots[i % 3], quoted);
    mfig_text_at(*frame, w, n, 4, 14, "start", k_bold_text, quoted);
  }
  const MfigPoint centre[] = {{lon_center, lat_center}};
  mfig_frame_dots(*frame, centre, 0, "");
  return mfig_frame_finish(std::move(*frame), "longitude (°)", "latitude (°)", "");
}

}  // namespace

namespace {

// The window reaches this many tile widths (and heights at the latitude) either side of the point: the
// point's tile and at least one neighbour each way show.
constexpr double k_window_tiles = 1.6;
// A tile is never drawn flatter than this share of its width, near a pole.
constexpr double k_least_tile_height = 0.05;
// The shading: the point's tile strongest, the others alternating by the parity of x + y.
constexpr double k_own_tile_opacity = 0.55, k_odd_tile_opacity = 0.3, k_even_tile_opacity = 0.12;
constexpr double k_marker_px = 6;

using TileKey = std::pair<std::int64_t, std::int64_t>;

// The degrees the figure spans round the point, and each tile's edges clipped to them.
struct TileWindow {
  double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
  double z = 0.0;
  std::array<double, 4> clipped(TileKey key) const {
    const auto [w_edge, s_edge, e_edge, n_edge] = tile_edges(key.first, key.second, z);
    return {std::max(w_edge, x0), std::max(s_edge, y0), std::min(e_edge, x1), std::min(n_edge, y1)};
  }
};

TileWindow tile_window(double at_lon, double lat, double z) {
  constexpr double rad = 3.14159265358979323846 / 180;
  const double w = 360 / std::pow(2.0, z);
  const double h = std::max(std::cos(lat * rad), k_least_tile_height) * w;  // a tile's height shrinks with the latitude
  // The map ends at ±180° as it does at the square's edge in latitude: nothing beyond is a tile edge. The
  // grid stops where the projection does, so that a point near its edge stays inside it.
  return {std::max(at_lon - k_window_tiles * w, -180.0), std::min(at_lon + k_window_tiles * w, 180.0),
          std::max(lat - k_window_tiles * h, -k_mercator_lat), std::min(lat + k_window_tiles * h, k_mercator_lat), z};
}

// The tile the model names for every cell centre of the grid over the window, counted per tile; `runs`
// counts the answers.
std::map<TileKey, TileTally> tally_tiles(FigureContext& ctx, const TileWindow& win, std::size_t& runs) {
  const double dx = (win.x1 - win.x0) / k_tile_cells, dy = (win.y1 - win.y0) / k_tile_cells;
  std::map<TileKey, TileTally> tally;
  for (int i = 0; i < k_tile_cells; ++i)
    for (int j = 0; j < k_tile_cells; ++j) {
      const double xc = (i + 0.5) * dx + win.x0, yc = (j + 0.5) * dy + win.y0;
      const NamedInput inputs[] = {
          {"lat", InputValue::real(yc)}, {"lon", InputValue::real(xc)}, {"zoom", InputValue::real(win.z)}};
      const std::optional<Answer> cell = engine_resolve_inputs(ctx, ctx.key, inputs);
      if (!cell) continue;
      const auto tx = engine_answer_number(*cell, "tile_x"), ty = engine_answer_number(*cell, "tile_y");
      if (!tx || !ty) continue;
      ++runs;
      ++tally[{whole(*tx), whole(*ty)}].cells;
    }
  return tally;
}

// Each tile shaded between its own edges, as far as the window reaches.
void shade_tiles(PlotFrame& frame, const TileWindow& win, const std::map<TileKey, TileTally>& tally, double tile_x,
                 double tile_y) {
  for (const auto& [key, t] : tally) {
    const auto [west, south, east, north] = win.clipped(key);
    if (!(west < east && south < north)) continue;
    const bool own = static_cast<double>(key.first) == tile_x && static_cast<double>(key.second) == tile_y;
    const double opacity = own                                 ? k_own_tile_opacity
                           : ((key.first ^ key.second) & 1) != 0 ? k_odd_tile_opacity
                                                                 : k_even_tile_opacity;
    mfig_heat_cells(frame, west, south, east, north, opacity, !own);
  }
}

// Each tile's name on two lines, x over y, so that it fits inside its tile; the biggest tiles first (whole
// tiles before those the window cuts), at the middle of its tile or higher or lower within it, keeping off
// the marker and the names placed before it. Returns the tiles left unnamed.
std::vector<std::string> name_tiles(PlotFrame& frame, const TileWindow& win, const std::map<TileKey, TileTally>& tally) {
  std::vector<std::pair<TileKey, TileTally>> by_size(tally.begin(), tally.end());
  std::stable_sort(by_size.begin(), by_size.end(),
                   [](const auto& a, const auto& b) { return a.second.cells > b.second.cells; });
  const FigFont label_font = fig_class_font(k_legend_text).value_or(k_plain_font);
  const double pitch = label_font.size + 2;  // from the x line's baseline to the y line's
  std::vector<std::string> unlabelled;
  for (const auto& [key, t] : by_size) {
    if (t.cells < k_tile_label_cells) continue;
    const std::string lines[] = {"x " + std::to_string(key.first), "y " + std::to_string(key.second)};
    const auto [west_edge, south_edge, east_edge, north_edge] = win.clipped(key);
    const double middle = (mfig_px(frame, west_edge) + mfig_px(frame, east_edge)) / 2;
    const double top = mfig_py(frame, north_edge), bottom = mfig_py(frame, south_edge);
    std::optional<double> first_baseline;
    for (const double f : {0.5, 0.3, 0.7, 0.15, 0.85}) {
      const double y = top + f * (bottom - top) - pitch / 2 + 0.26 * label_font.size;
      const MfigPlace upper[] = {{middle, y, "middle"}}, lower[] = {{middle, y + pitch, "middle"}};
      if (mfig_free_place(frame, upper, lines[0], label_font, {.lines = false}) &&
          mfig_free_place(frame, lower, lines[1], label_font, {.lines = false})) {
        first_baseline = y;
        break;
      }
    }
    if (!first_baseline) {
      unlabelled.push_back(tile_name(key.first, key.second));
      continue;
    }
    for (std::size_t i = 0; i < 2; ++i) {
      const MfigPlace place{middle, *first_baseline + static_cast<double>(i) * pitch, "middle"};
      mfig_append_text(frame.overlay, fig_on_shade(k_legend_text), place.x, place.y, place.anchor, lines[i]);
      mfig_keep_text_box(frame, place, lines[i], label_font);
      // Air round the name, so that the names of neighbouring tiles never run together.
      const auto [left, up, right, down] = frame.text_boxes.back();
      frame.marks.push_back({left - k_label_air, up - k_label_air, right + k_label_air, down + k_label_air});
    }
  }
  return unlabelled;
}

}  // namespace

std::optional<Figure> mfig_web_tiles(FigureContext& ctx) {
  // Read: the point, the zoom and the answer's tile.
  const Answer& answer = *ctx.answer;
  const auto lat = engine_si_find(answer.si, "lat"), lon = engine_si_find(answer.si, "lon");
  if (!lat || !lon) return std::nullopt;
  const std::optional<double> zoom = mfig_answer_number(ctx, "zoom");
  if (!zoom) return std::nullopt;
  const double z = *zoom;
  const auto tile_x = engine_answer_number(answer, "tile_x"), tile_y = engine_answer_number(answer, "tile_y");
  if (!tile_x || !tile_y) return std::nullopt;
  const std::string quadkey = figkit_value_text(answer.values, "quadkey").value_or("");
  // The point where the answer's tile has it: the model takes the longitude round the turn (-180° is 180°,
  // the east edge of the last column), and a marker drawn at the stated -180° stood on column 0.
  const auto [own_west, own_south, own_east, own_north] = tile_edges(whole(*tile_x), whole(*tile_y), z);
  const double at_lon = mfig_continuous_lon(*lon, (own_west + own_east) / 2);

  // Lay out: the window round the point and its frame.
  const TileWindow win = tile_window(at_lon, *lat, z);
  const double xs[] = {win.x0, win.x1}, ys[] = {win.y0, win.y1};
  std::optional<PlotFrame> frame = mfig_linear_frame(xs, ys, false);
  if (!frame) return std::nullopt;
  frame->x.longitude = true;
  // The tiles are shaded out to the frame's own edges (its axes run a little past the window to round
  // numbers), so that no shading stops where no tile does; the map's edges at ±180° and its last latitude
  // still bound them.
  TileWindow shown = win;
  shown.x0 = std::max(std::min(frame->x.low, frame->x.high), -180.0);
  shown.x1 = std::min(std::max(frame->x.low, frame->x.high), 180.0);
  shown.y0 = std::max(std::min(frame->y.low, frame->y.high), -k_mercator_lat);
  shown.y1 = std::min(std::max(frame->y.low, frame->y.high), k_mercator_lat);
  // Degrees, not counts: a narrow range near a whole degree still gets its fine ticks.
  frame->x.whole = frame->y.whole = false;

  // Read the tiles the model names over the window, then draw.
  std::size_t runs = 0;
  const std::map<TileKey, TileTally> tally = tally_tiles(ctx, win, runs);
  if (tally.size() < 2) return std::nullopt;
  shade_tiles(*frame, shown, tally, *tile_x, *tile_y);
  // The point's marker first: the tiles' names keep off it. The quadkey is the top note: by the point it
  // would stand on the shaded tiles, the strongest under it.
  if (mfig_drawable(*frame, at_lon, *lat)) {
    const double px = mfig_px(*frame, at_lon), py = mfig_py(*frame, *lat);
    fig_fragment(frame->overlay, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"{:.0}\"/>", {px, py, k_marker_px},
                 {k_marker_class});
    frame->marks.push_back({px - 7, py - 7, px + 7, py + 7});
  }
  const std::vector<std::string> unlabelled = name_tiles(*frame, shown, tally);
  mfig_legend_add(*frame, "tile " + tile_name(whole(*tile_x), whole(*tile_y)), 0);
  mfig_legend_add(*frame, "other tiles (by x + y)", 2);
  const std::string body = mfig_frame_finish(std::move(*frame), "longitude (°)", "latitude (°)", "quadkey " + quadkey);

  const std::string title = "Web-map tiles at zoom " + mfig_num6(z) + " round the point";
  // The marked tile's numbers as the answer writes them (every digit, grouped); the drawing names each
  // tile as its address does, ungrouped (tile_name).
  const std::string caption =
      "Web-map tiles at zoom " + mfig_num6(z) + " round latitude " + mfig_fmt_num(*lat) + ", longitude " +
      mfig_fmt_num(*lon) + ": the model names the tile of every cell centre of an " + std::to_string(k_tile_cells) +
      " × " + std::to_string(k_tile_cells) + " grid (" + std::to_string(runs) +
      " runs), and each tile it names is shaded between its own edges, alternately by the parity of tile x + y so the "
      "tile boundaries show. Marked: tile x = " +
      fig_answer_number_text(*tile_x) + ", y = " + fig_answer_number_text(*tile_y) + " (quadkey " + quadkey + ")" +
      (at_lon == *lon ? std::string(".")
                      : ", where the model counts the meridian " + mfig_fmt_num(*lon) + " as " + mfig_fmt_num(at_lon) +
                            ", and the point is drawn there.") +
      (unlabelled.empty() ? "" : " Not labelled, for want of room: " + fig_join(unlabelled, "; ") + ".");
  return figkit_model_figure(ctx, "tiles", title, caption, body, k_canvas_height);
}

std::optional<Figure> mfig_geohash_cells(FigureContext& ctx) {
  const std::optional<Coerced> stated = engine_ctx_input(ctx, "geohash");
  if (!stated || stated->kind() != CoercedKind::Text) return std::nullopt;
  const std::string g(unicode::trim_white_space(stated->as_text()));
  if (g.empty()) return std::nullopt;
  const std::size_t count = std::min(unicode::utf8_count(g), k_geohash_levels_max);

  std::vector<GeohashLevel> levels;
  for (std::size_t k = 1; k <= count; ++k) {
    const std::string prefix = g.substr(0, unicode::utf8_offset(g, k));
    const NamedInput inputs[] = {{"geohash", InputValue::text(prefix)}};
    const std::optional<Answer> decoded = engine_resolve_inputs(ctx, ctx.key, inputs);
    if (!decoded) return std::nullopt;
    const auto lat_c = engine_answer_number(*decoded, "lat_center");
    const auto lon_c = engine_answer_number(*decoded, "lon_center");
    const auto lat_e = engine_answer_number(*decoded, "lat_error");
    const auto lon_e = engine_answer_number(*decoded, "lon_error");
    if (!lat_c || !lon_c || !lat_e || !lon_e) return std::nullopt;
    levels.push_back({prefix, *lat_c, *lon_c, *lat_e, *lon_e});
  }
  const Answer& answer = *ctx.answer;
  const auto lat_center = engine_answer_number(answer, "lat_center");
  const auto lon_center = engine_answer_number(answer, "lon_center");
  if (!lat_center || !lon_center) return std::nullopt;

  // Levels 1 to 3 in the first panel; four or five levels go on in a second one from level 3.
  std::vector<std::string> panels;
  const std::span<const GeohashLevel> all(levels);
  const std::optional<std::string> top =
      mfig_geohash_panel(*lon_center, *lat_center, all.first(std::min<std::size_t>(count, 3)));
  if (!top) return std::nullopt;
  panels.push_back(*top);
  if (count >= 4) {
    const std::optional<std::string> bottom = mfig_geohash_panel(*lon_center, *lat_center, all.subspan(2));
    if (!bottom) return std::nullopt;
    panels.push_back(*bottom);
  }
  const auto [body, height] = figkit_stack_panels(panels);

  std::vector<std::string> level_texts;
  for (const GeohashLevel& l : levels)
    level_texts.push_back("'" + l.prefix + "': " + mfig_num6(l.lat_center) + "° ± " + mfig_num6(l.lat_error) + ", " +
                          mfig_num6(l.lon_center) + "° ± " + mfig_num6(l.lon_error));
  const auto lat_error = engine_answer_number(answer, "lat_error");
  const auto lon_error = engine_answer_number(answer, "lon_error");
  if (!lat_error || !lon_error) return std::nullopt;
  const std::string caption =
      "The geohash '" + g +
      "' read character by character: each prefix decoded by the model is a cell (centre ± returned error), and every "
      "added character subdivides the previous cell (" +
      fig_join(level_texts, "; ") + "). The dot is the full code's centre, " + mfig_fmt_num(*lat_center) + ", " +
      mfig_fmt_num(*lon_center) + " (error ± " + mfig_num6(*lat_error) + ", ± " + mfig_num6(*lon_error) + ").";
  return figkit_model_figure(ctx, "cells", "Nested geohash cells of one code", caption, body, height);
}

}  // namespace telvar::model
