// The compass of the azimuthal equidistant projection: the stated point and eleven more on its parallel,
// each the model's re-solve with another longitude, drawn from the projection centre along the returned
// initial azimuth at a radius in proportion to the returned geodesic distance.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

#include "base/num.h"
#include "drawings/polar_room.h"
#include "drawings/projections/projection_figures.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "solve/answer.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

// The canvas: centre, outer ring and direction-label radius in pixels.
constexpr double k_width = k_canvas_width, k_height = 440;
constexpr double k_cx = 230, k_cy = 236;
constexpr double k_outer_px = 170, k_label_px = 186;
constexpr double k_rad = 3.14159265358979323846 / 180;

constexpr std::array<std::string_view, 12> k_directions = {"N", "30°",  "60°",  "E", "120°", "150°",
                                                           "S", "210°", "240°", "W", "300°", "330°"};

struct Pixel {
  double x, y;
};

Pixel at(double distance_m, double azimuth_deg, double outer_km) {
  const double r = distance_m * k_outer_px / 1000 / outer_km;
  return {k_cx + r * std::sin(azimuth_deg * k_rad), k_cy - r * std::cos(azimuth_deg * k_rad)};
}

}  // namespace

std::vector<std::string> mfig_compass_others_texts(std::span<const CompassTarget> targets) {
  std::vector<std::string> texts;
  for (const CompassTarget& t : targets)
    texts.push_back("longitude " + t.label + ": " + mfig_measure4(t.distance / 1000) + " km at " + mfig_num6(t.azimuth) +
                    "°");
  return texts;
}

CompassRings mfig_compass_rings(double km) {
  double step = 10000;
  for (const double candidate : {500.0, 1000.0, 2000.0, 2500.0, 5000.0})
    if (km / candidate <= 4) {
      step = candidate;
      break;
    }
  return {step, step * std::ceil(km / step)};
}

namespace {

// The other points stand every 30° of longitude along the stated point's parallel, as the directions
// are written every 30° round the compass.
constexpr int k_step_deg = 30;
constexpr double k_target_dot_px = 3.2;
constexpr double k_stated_marker_px = 6;
// How much farther than k_label_px a direction may move to keep off the outer ring.
constexpr double k_label_reach_px = 30;
// The room a ring's name keeps on either side from the names written after it, past the 2 px of all texts.
constexpr double k_name_gap_px = 8;

// The stated point's parallel every k_step_deg of longitude, each a re-solve; the centre itself, which
// has no direction, and points that do not solve are left out.
std::vector<CompassTarget> read_targets(FigureContext& ctx, double lon) {
  std::vector<CompassTarget> targets;
  for (int offset = k_step_deg; offset < 360; offset += k_step_deg) {
    double lambda = lon + offset;
    if (lambda > 180) lambda -= 360;
    const std::optional<Answer> other = engine_resolve_numbers(ctx, {{"lon", lambda}});
    if (!other) continue;
    const auto d = engine_answer_number(*other, "distance");
    const auto a = engine_answer_number(*other, "azimuth");
    if (!d || !a || !(*d > 1)) continue;
    targets.push_back({mfig_num4(lambda) + "°", *d, *a});
  }
  return targets;
}

// The dashed distance rings, each kept in the room for the texts.
void draw_rings(FigCanvas& canvas, MfigPolarRoom& room, const CompassRings& rings) {
  for (double m = rings.step; m <= rings.outer + 1e-9; m += rings.step) {
    const double r = m * k_outer_px / rings.outer;
    fig_fragment(canvas.body, "<circle class=\"{c}\" cx=\"{:.0}\" cy=\"{:.0}\" r=\"{}\" stroke-dasharray=\"4 4\"/>",
                 {k_cx, k_cy, r}, {k_line_colours.muted()});
    room.rings.push_back(r);
  }
}

// The twelve directions round the outer ring, each out along its bearing until no corner of it touches
// the ring.
void write_directions(FigCanvas& canvas, MfigPolarRoom& room) {
  for (std::size_t i = 0; i < k_directions.size(); ++i) {
    const double theta = k_step_deg * static_cast<double>(i) * k_rad;
    double x = 0, y = 0;
    for (double r = k_label_px; r < k_label_px + k_label_reach_px; ++r) {
      x = k_cx + r * std::sin(theta), y = k_cy - r * std::cos(theta) + 5;
      if (!room.ring_through(room.rings.back(), MfigPolarRoom::box_of(x, y, "middle", k_directions[i]))) break;
    }
    figkit_text_in_bounds(canvas, x, y, "middle", k_legend_text, k_directions[i]);
    room.boxes.push_back(MfigPolarRoom::box_of(x, y, "middle", k_directions[i]));
  }
}

// Each ring's name just outside it, at the first of a few bearings (140° first, out of the way of the
// usual northern targets) where it keeps clear; a ring with no such place stays unnamed (the caption
// gives the distances).
void name_rings(FigCanvas& canvas, MfigPolarRoom& room, const CompassRings& rings) {
  for (const double r : room.rings) {
    const std::string name = mfig_measure6(r * rings.outer / k_outer_px) + " km";
    // Below the ring on the south line first: a name wider than the gap between rings fits there.
    const double w = fig_text_width(name, k_legend_font);
    std::vector<std::array<double, 2>> places{{k_cx + 4, k_cy + r + 14}, {k_cx - 4 - w, k_cy + r + 14}};
    for (const double bearing : {140.0, 120.0, 160.0, 220.0, 240.0, 200.0, 100.0, 260.0})
      places.push_back({k_cx + r * std::sin(bearing * k_rad) + (bearing < 180 ? 4 : -4 - w),
                        k_cy - r * std::cos(bearing * k_rad) + 14});
    // A target's name written a space from a ring's ran on into it ("−71.58° 10,000 km"): the names keep
    // a space and more from the ring's on either side.
    if (room.write(canvas, places, "start", name)) {
      room.boxes.back()[0] -= k_name_gap_px;
      room.boxes.back()[2] += k_name_gap_px;
    }
  }
}

// The targets' dots and names on the canvas. A target's name stands beside its point where that is
// clear, else at the nearest clear place (out past the crowded rings) joined to it by a leader; a name
// with no clear place is left out (the caption lists every target). Which name is placed first decides
// where the others can go: of four orders, the one that names the most points with the least leader.
FigCanvas write_targets(const FigCanvas& canvas, const MfigPolarRoom& room, std::span<const CompassTarget> targets,
                        std::span<const Pixel> points) {
  std::vector<std::size_t> order(targets.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  const auto radius = [&](std::size_t k) { return std::hypot(points[k].x - k_cx, points[k].y - k_cy); };
  std::vector<std::vector<std::size_t>> orders{order, {order.rbegin(), order.rend()}, order, order};
  std::stable_sort(orders[2].begin(), orders[2].end(), [&](auto a, auto b) { return radius(a) > radius(b); });
  std::stable_sort(orders[3].begin(), orders[3].end(), [&](auto a, auto b) { return radius(a) < radius(b); });
  std::optional<std::tuple<std::size_t, double, FigCanvas>> best;
  for (const std::vector<std::size_t>& o : orders) {
    FigCanvas c = canvas;
    MfigPolarRoom r = room;
    std::size_t named = 0;
    double reach = 0;
    for (const std::size_t k : o) {
      // Each dot is written just before its name, that a reader pairs them.
      fig_fragment(c.body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>",
                   {points[k].x, points[k].y, k_target_dot_px}, {k_dot_colours.accent(2)});
      if (const auto cost = r.write_near(c, points[k].x, points[k].y, k_target_dot_px, targets[k].label, r.rings.back()))
        ++named, reach += *cost;
    }
    if (!best || named > std::get<0>(*best) || (named == std::get<0>(*best) && reach < std::get<1>(*best)))
      best.emplace(named, reach, std::move(c));
  }
  return std::move(std::get<2>(*best));
}

}  // namespace

std::optional<Figure> mfig_azimuthal_compass(FigureContext& ctx) {
  // Read: the stated point's answer and the re-solved points on its parallel.
  const Answer& answer = *ctx.answer;
  const auto lat = engine_si_find(answer.si, "lat"), lon = engine_si_find(answer.si, "lon");
  const auto lat0 = engine_si_find(answer.si, "lat0"), lon0 = engine_si_find(answer.si, "lon0");
  const auto distance = engine_answer_number(answer, "distance");
  const auto azimuth = engine_answer_number(answer, "azimuth");
  if (!lat || !lon || !lat0 || !lon0 || !distance || !azimuth) return std::nullopt;
  const std::vector<CompassTarget> targets = read_targets(ctx, *lon);

  // Lay out: rings to the farthest point, every point in pixels.
  double largest = *distance;
  for (const CompassTarget& t : targets) largest = std::max(largest, t.distance);
  if (!(largest > 0)) return std::nullopt;
  const CompassRings rings = mfig_compass_rings(largest / 1000);
  const Pixel stated = at(*distance, *azimuth, rings.outer);
  std::vector<Pixel> points;
  for (const CompassTarget& t : targets) points.push_back(at(t.distance, t.azimuth, rings.outer));

  // Draw. The texts keep off each other, the rings, the lines to the points and the headline texts.
  FigCanvas canvas{{}, k_width, k_height};
  MfigPolarRoom room{k_cx, k_cy, k_width, k_height, {}, {}, {}};
  draw_rings(canvas, room, rings);
  room.segments.push_back({k_cx, k_cy, stated.x, stated.y});
  room.boxes.push_back({stated.x - 7, stated.y - 7, stated.x + 7, stated.y + 7});
  for (const Pixel& p : points) {
    fig_fragment(canvas.body, "<path class=\"{c}\" d=\"M{:.0},{:.0} L{},{}\"/>", {k_cx, k_cy, p.x, p.y},
                 {k_line_colours.accent(2)});
    room.segments.push_back({k_cx, k_cy, p.x, p.y});
    room.boxes.push_back({p.x - k_target_dot_px, p.y - k_target_dot_px, p.x + k_target_dot_px, p.y + k_target_dot_px});
  }
  const std::string headline = "centre " + mfig_fmt_num(*lat0) + ", " + mfig_fmt_num(*lon0);
  const std::string stated_point = mfig_fmt_num(*lat) + ", " + mfig_fmt_num(*lon);
  const std::string value = stated_point + ": " + mfig_length_text(*distance, 6) + " at " + mfig_fmt_num(*azimuth);
  const std::string reading = "azimuth from north, geodesic distance";
  room.headline(canvas, headline, value, reading);
  write_directions(canvas, room);
  name_rings(canvas, room, rings);
  canvas = write_targets(canvas, room, targets, points);
  fig_fragment(canvas.body,
               "<path class=\"{c}\" d=\"M{:.0},{:.0} L{},{}\"/><circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"{:.0}\"/>",
               {k_cx, k_cy, stated.x, stated.y, stated.x, stated.y, k_stated_marker_px},
               {k_line_colours.accent(0), k_marker_class});
  figkit_key_dot(canvas.body, k_cx, k_cy);

  const std::vector<std::string> others = mfig_compass_others_texts(targets);
  const std::string caption =
      "Points at latitude " + mfig_fmt_num(*lat) + " seen from " + mfig_fmt_num(*lat0) + ", " + mfig_fmt_num(*lon0) +
      " as the model computes them: each line points along the initial azimuth, clockwise from north, its length the "
      "geodesic distance (an azimuthal equidistant view). Marked: longitude " +
      mfig_fmt_num(*lon) + ", " + mfig_length_text(*distance, 6) + " at " + mfig_fmt_num(*azimuth) +
      ". Others: " + fig_join(others, ", ") + ".";
  return figkit_model_figure(ctx, "compass", "Seen from the centre: azimuth and distance", caption, canvas.body,
                             k_height);
}

}  // namespace telvar::model
