// Geodesics, rhumb lines and geodesic circles drawn straight in longitude and latitude, where a geodesic
// bows toward the pole and a circle of one distance widens east to west. Every point is a destination the
// model returns; longitudes are made continuous so a path across the antimeridian stays whole.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "drawings/frame_marks.h"
#include "geodesy_figures.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr int k_midpoint_steps = 20;
constexpr int k_rhumb_steps = 16;
constexpr double k_rhumb_step = 0.0625;  // 1 / k_rhumb_steps
constexpr double k_target_tolerance_deg = 1e-5;
constexpr int k_circle_points = 37;  // every 10° of azimuth, the last closing the circle
constexpr std::size_t k_circle_min_points = 6;
constexpr int k_route_steps = 16;

std::string position(double lat, double lon) { return mfig_fmt_num(lat) + ", " + mfig_fmt_num(lon); }

// The geodesic from the start along the azimuth: destinations at every k_route_steps-th of the distance,
// the last the answer's own, each longitude continuous with the one before. A step over a pole turns the
// longitude by half a turn; on these axes the pole is the whole line of latitude ±90, so the path runs up
// its meridian to that line, along it to the meridian it leaves by, and on: it stays one path from the
// start. It is then brought into the turn round `centre` as the circles are.
std::vector<MfigPoint> geodesic_route(FigureContext& ctx, double lat1, double lon1, double azimuth, double d,
                                      MfigPoint end, double centre) {
  std::vector<MfigPoint> route{{lon1, lat1}};
  MfigPoint previous = route.front();
  for (int k = 1; k <= k_route_steps; ++k) {
    std::optional<GeoPoint> p;
    if (k == k_route_steps) p = GeoPoint{end.y, end.x};
    else p = mfig_geodesic_destination_point(ctx, lat1, lon1, azimuth, k * d / k_route_steps);
    if (!p) {
      route.push_back({k_nan, k_nan});
      continue;
    }
    MfigPoint next{mfig_continuous_lon(p->lon, previous.x), p->lat};
    if (std::isfinite(previous.x) && std::fabs(next.x - previous.x) > 90) {
      const double pole = previous.y + next.y >= 0 ? 90 : -90;
      // Along the pole the path keeps to the map's turn, so it crosses no edge where all is one point.
      next.x += mfig_continuous_lon(next.x, centre) - mfig_continuous_lon(previous.x, centre) - (next.x - previous.x);
      route.insert(route.end(), {{previous.x, pole}, {next.x, pole}});
    }
    route.push_back(next);
    previous = next;
  }
  return mfig_break_at_seam(route, centre);
}

std::string finish(PlotFrame frame) { return mfig_frame_finish(std::move(frame), "longitude (°)", "latitude (°)", ""); }

}  // namespace

std::optional<Figure> mfig_geodesic_midpoint(FigureContext& ctx) {
  const Answer& answer = *ctx.answer;
  const auto stated = mfig_si_numbers(answer, {"lat1", "lon1", "lat2", "lon2"});
  const auto returned = mfig_output_numbers(answer, {"lat_mid", "lon_mid", "distance"});
  if (!stated || !returned) return std::nullopt;
  const auto [lat1, lon1, lat2, lon2] = *stated;
  const auto [lat_mid, lon_mid, distance] = *returned;

  const std::optional<Heading> heading = mfig_azimuthal_point(ctx, {lat1, lon1}, {lat2, lon2});
  if (!heading) return std::nullopt;
  const double s = heading->distance;
  // Drawn only when the projection's distance and the midpoint's agree.
  if (!(s > 0) || !(std::fabs(s - distance) <= 1e-6 * std::max({std::fabs(distance), std::fabs(s), 1e-9})))
    return std::nullopt;

  std::vector<GeoPoint> samples{{lat1, lon1}};
  for (int k = 1; k <= k_midpoint_steps; ++k) {
    const auto d = mfig_geodesic_destination_point(ctx, lat1, lon1, heading->angle, k * s / k_midpoint_steps);
    if (!d) return std::nullopt;
    samples.push_back(*d);
  }
  const std::vector<MfigPoint> path = mfig_unwrap_path(samples);
  std::optional<PlotFrame> frame = mfig_linear_frame(mfig_points_xs(path), mfig_points_ys(path), false);
  if (!frame) return std::nullopt;
  frame->x.longitude = true;

  mfig_frame_line(*frame, path, 0, "geodesic, " + mfig_length_text(s, 4));
  const MfigPoint ends[] = {path.front(), path.back()};
  mfig_frame_dots(*frame, ends, 0, "");
  mfig_point_label(*frame, path.front().x, path.front().y, position(lat1, lon1));
  mfig_point_label(*frame, path.back().x, path.back().y, position(lat2, lon2));
  const MfigPoint middle = path[k_midpoint_steps / 2];
  mfig_frame_label(*frame, mfig_continuous_lon(lon_mid, middle.x), lat_mid, "midpoint " + position(lat_mid, lon_mid));
  const std::string body = finish(std::move(*frame));

  const std::string caption = "The geodesic from " + position(lat1, lon1) + " to " + position(lat2, lon2) +
                              " drawn in longitude and latitude: " + std::to_string(k_midpoint_steps) +
                              " destination points along the initial azimuth " + mfig_fmt_num(heading->angle) +
                              " that the model's azimuthal projection returns for the pair (its distance " + mfig_length_text(s, 6) +
                              " agrees with the returned " + mfig_length_text(distance, 6) +
                              "). Marked: the midpoint the model computes, " + position(lat_mid, lon_mid) +
                              "; on these axes the geodesic bows toward the pole.";
  return figkit_model_figure(ctx, "map", "The geodesic and its midpoint", caption, body, k_canvas_height);
}

std::optional<Figure> mfig_rhumb_vs_geodesic(FigureContext& ctx) {
  const Answer& answer = *ctx.answer;
  const auto stated = mfig_si_numbers(answer, {"lat1", "lon1", "lat2", "lon2"});
  const auto returned = mfig_output_numbers(answer, {"distance", "bearing"});
  if (!stated || !returned) return std::nullopt;
  const auto [lat1, lon1, lat2, lon2] = *stated;
  const auto [length, bearing] = *returned;
  if (!(length > 0)) return std::nullopt;

  std::vector<GeoPoint> rhumb{{lat1, lon1}};
  for (int k = 1; k <= k_rhumb_steps; ++k) {
    const auto d = mfig_rhumb_destination_point(ctx, lat1, lon1, bearing, k * length * k_rhumb_step);
    if (!d) return std::nullopt;
    rhumb.push_back(*d);
  }
  // The path must end at the target the answer was asked for.
  const GeoPoint last = rhumb.back();
  if (!(std::fabs(last.lat - lat2) <= k_target_tolerance_deg) ||
      !(std::fabs(mfig_continuous_lon(last.lon, lon2) - lon2) <= k_target_tolerance_deg))
    return std::nullopt;

  const std::optional<Heading> heading = mfig_azimuthal_point(ctx, {lat1, lon1}, {lat2, lon2});
  if (!heading) return std::nullopt;
  const double g = heading->distance;
  std::vector<GeoPoint> geodesic{{lat1, lon1}};
  for (int k = 1; k <= k_rhumb_steps; ++k)
    if (const auto d = mfig_geodesic_destination_point(ctx, lat1, lon1, heading->angle, k * g * k_rhumb_step))
      geodesic.push_back(*d);

  const std::vector<MfigPoint> r = mfig_unwrap_path(rhumb);
  const std::vector<MfigPoint> gp = mfig_unwrap_path(geodesic);
  std::optional<PlotFrame> frame = mfig_linear_frame(mfig_points_xs(r, gp), mfig_points_ys(r, gp), false);
  if (!frame) return std::nullopt;
  frame->x.longitude = true;
  // Paths closer than a line's width draw as one: the geodesic under the rhumb line says so in the key.
  const std::optional<double> apart = mfig_paths_apart_px(*frame, gp, r);
  const bool one_path = apart && *apart < k_same_path_px;
  mfig_frame_line(*frame, gp, 2, "geodesic, " + mfig_length_text(g, 4) + (one_path ? ", under the rhumb line" : ""));
  mfig_frame_line(*frame, r, 0, "rhumb line, " + mfig_length_text(length, 4));
  const MfigPoint ends[] = {r.front(), r.back()};
  mfig_frame_dots(*frame, ends, 0, "");
  mfig_point_label(*frame, r.front().x, r.front().y, position(lat1, lon1));
  mfig_point_label(*frame, r.back().x, r.back().y, position(lat2, lon2));
  const std::string body = finish(std::move(*frame));

  const std::string caption =
      "From " + position(lat1, lon1) + " to " + position(lat2, lon2) +
      ": the model returns the rhumb line's constant bearing " + mfig_fmt_num(bearing) + " and length " + mfig_length_text(length, 6) +
      "; the path is drawn from " + std::to_string(k_rhumb_steps) +
      " rhumb-line destinations along that bearing and ends at the target. For comparison, the geodesic (" + mfig_length_text(g, 6) +
      " at initial azimuth " + mfig_fmt_num(heading->angle) + ", from the model's geodesic runs) is " +
      (length > g ? "shorter" : "no longer") + ".";
  return figkit_model_figure(ctx, "map", "Rhumb line against geodesic between two points", caption, body, k_canvas_height);
}

std::optional<Figure> mfig_geodesic_circles(FigureContext& ctx) {
  const Answer& answer = *ctx.answer;
  const auto stated = mfig_si_numbers(answer, {"lat1", "lon1", "azimuth", "distance"});
  const auto returned = mfig_output_numbers(answer, {"lat2", "lon2"});
  if (!stated || !returned) return std::nullopt;
  const auto [lat1, lon1, azimuth, d] = *stated;
  const auto [lat2, lon2] = *returned;
  if (!(d > 0)) return std::nullopt;

  struct Circle {
    std::size_t index;
    double radius;
    std::vector<MfigPoint> points;  // a refused point is a gap; broken where it wraps
  };
  std::vector<Circle> circles;
  std::vector<std::vector<MfigPoint>> unrolled_circles;
  std::size_t runs = 0;
  const double multipliers[] = {1, 2, 4};
  for (std::size_t c = 0; c < 3; ++c) {
    Circle circle{c, d * multipliers[c], {}};
    std::size_t returned_points = 0;
    // Each longitude follows the point before it; a circle round a pole gains a whole turn on the way and
    // is broken where it crosses the edges of the turn round the start.
    std::vector<MfigPoint> unrolled;
    double previous_lon = lon1;
    for (int k = 0; k < k_circle_points; ++k) {
      if (const auto p = mfig_geodesic_destination_point(ctx, lat1, lon1, 10.0 * k, circle.radius)) {
        previous_lon = mfig_continuous_lon(p->lon, previous_lon);
        unrolled.push_back({previous_lon, p->lat});
        ++returned_points;
      } else {
        unrolled.push_back({k_nan, k_nan});
      }
    }
    runs += returned_points;
    if (returned_points < k_circle_min_points) continue;
    circles.push_back(std::move(circle));
    unrolled_circles.push_back(std::move(unrolled));
  }
  if (circles.empty()) return std::nullopt;
  // The map spans the turn round the start, so small circles stay whole. A circle that goes all the way
  // round (round a pole, or wider than the earth is round) fits any turn: when every other circle keeps
  // clear of 180°, the turn of -180° to 180° holds them all and keeps the axis in the longitudes people
  // write.
  bool round = false, across = false;
  for (const std::vector<MfigPoint>& unrolled : unrolled_circles) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const MfigPoint& p : unrolled)
      if (std::isfinite(p.x)) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    if (hi - lo >= 359)
      round = true;
    else
      across = across || std::floor((lo + 180) / 360) != std::floor((hi + 180) / 360);
  }
  const double centre = round && !across ? 0 : lon1;
  for (std::size_t c = 0; c < circles.size(); ++c) circles[c].points = mfig_break_at_seam(unrolled_circles[c], centre);

  std::vector<double> xs, ys;
  for (const Circle& circle : circles) {
    const std::vector<double> cx = mfig_points_xs(circle.points), cy = mfig_points_ys(circle.points);
    xs.insert(xs.end(), cx.begin(), cx.end());
    ys.insert(ys.end(), cy.begin(), cy.end());
  }
  const std::vector<MfigPoint> route = geodesic_route(ctx, lat1, lon1, azimuth, d, {lon2, lat2}, centre);
  for (const MfigPoint& p : route) xs.push_back(p.x), ys.push_back(p.y);
  std::optional<PlotFrame> frame = mfig_linear_frame(xs, ys, false);
  if (!frame) return std::nullopt;
  frame->x.longitude = true;

  for (const Circle& circle : circles)
    mfig_frame_line(*frame, circle.points, 3 - circle.index, mfig_length_text(circle.radius, 4) + " away");
  mfig_frame_line(*frame, route, 0, "");
  const double lambda2 = route.back().x;
  const MfigPoint start[] = {{mfig_continuous_lon(lon1, centre), lat1}};
  mfig_frame_dots(*frame, start, 0, "");
  mfig_keep_strokes(*frame, route, false);
  for (const Circle& circle : circles) mfig_keep_strokes(*frame, circle.points, true);
  mfig_frame_label(*frame, lambda2, lat2, mfig_arrival_text(lat1, lon1, lat2, lon2));
  const std::string body = finish(std::move(*frame));

  const std::optional<double> azimuth2 = engine_answer_number(answer, "azimuth2");
  if (!azimuth2) return std::nullopt;
  std::string radii;
  for (std::size_t c = 0; c < circles.size(); ++c)
    radii += (c == 0 ? "" : c + 1 == circles.size() ? " and " : ", ") + mfig_length_text(circles[c].radius, 6);
  const std::string caption =
      "Destinations from latitude " + mfig_fmt_num(lat1) + ", longitude " + mfig_fmt_num(lon1) +
      " at every 10° of azimuth for " + (circles.size() == 1 ? "the distance " : "distances ") + radii +
      ", each point a run of the model (" + std::to_string(runs) +
      " runs), drawn in longitude and latitude (a circle widens east to west where a degree of longitude is short). "
      "Marked: the geodesic at azimuth " +
      mfig_fmt_num(azimuth) + " for " + mfig_length_text(d, 6) + ", drawn through " + std::to_string(k_route_steps - 1) +
      " destinations along it, → " + mfig_arrival_text(lat1, lon1, lat2, lon2) + ", arriving at azimuth " + mfig_fmt_num(*azimuth2) + ".";
  return figkit_model_figure(ctx, "map-2", "Geodesic circles round the starting point", caption, body, k_canvas_height);
}

}  // namespace telvar::model
