// Geodesics and rhumb lines on the model's own Mercator map: every point is a destination the model
// returns, placed by its Mercator projection round the start's whole-degree meridian, so a rhumb line is
// straight and a geodesic bows.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "drawings/frame_marks.h"
#include "drawings/points.h"
#include "figures/style.h"
#include "geodesy_figures.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

constexpr double k_nan = std::numeric_limits<double>::quiet_NaN();
constexpr int k_path_steps = 14;
constexpr int k_ray_samples = 5;
constexpr double k_ray_factor = 3;  // rays reach three times the stated distance

// The point placed on the map at its continuous longitude, or a gap when the projection refuses it.
MfigPoint placed_or_gap(FigureContext& ctx, double lat, double lon, double lon0, double turn_km) {
  return mfig_mercator_point_unwrapped(ctx, lat, lon, lon0, turn_km).value_or(MfigPoint{k_nan, k_nan});
}

// What the map leaves out of a geodesic: the points the projection refused, by their latitudes; only a
// geodesic along a meridian passes the pole itself, and comes back half a turn round.
std::string refused_text(std::span<const double> lats, double azimuth) {
  if (lats.empty()) return " The geodesic leaves the map at its edge and comes back on the far side";
  const auto [low, high] = std::minmax_element(lats.begin(), lats.end());
  const std::string where = lats.size() == 1 ? "at latitude " + mfig_fmt_num(*low)
                                             : "from latitude " + mfig_fmt_num(*low) + " to " + mfig_fmt_num(*high);
  const bool meridian = std::fabs(std::sin(azimuth * std::numbers::pi / 180)) < 1e-12;
  return " The Mercator projection refuses " + std::to_string(lats.size()) + " of the geodesic's points (" + where +
         ", too near the pole to place)" +
         (meridian ? ": the geodesic runs along its meridian over the pole, leaves the map at the edge and comes back "
                     "half a turn round"
                   : ": the path leaves the map at the edge and comes back on the far side");
}

}  // namespace

std::optional<Figure> mfig_geodesic_vs_rhumb_destination(FigureContext& ctx) {
  const Answer& answer = *ctx.answer;
  const auto stated = mfig_si_numbers(answer, {"lat1", "lon1", "azimuth", "distance"});
  const auto returned = mfig_output_numbers(answer, {"lat2", "lon2"});
  if (!stated || !returned) return std::nullopt;
  const auto [lat1, lon1, azimuth, distance] = *stated;
  const auto [lat2, lon2] = *returned;
  if (!(distance > 0)) return std::nullopt;

  const std::optional<Heading> rhumb = mfig_rhumb_inverse_values(ctx, {lat1, lon1}, {lat2, lon2});
  if (!rhumb) return std::nullopt;
  const double lon0 = mfig_mercator_meridian(lon1);
  const std::optional<MfigPoint> start = mfig_mercator_point(ctx, lat1, lon1, lon0);
  const std::optional<double> turn_km = mfig_mercator_turn_km(ctx, lon0);
  if (!start || !turn_km) return std::nullopt;

  // Each path's longitude follows its own previous point, the way the path heads, so a path that runs past
  // the map's edge goes on beyond it.
  std::vector<MfigPoint> geodesic{*start}, rhumb_line{*start};
  double geodesic_lon = lon1, rhumb_lon = lon1;
  std::vector<double> refused_lats;  // of the geodesic's points that the projection would not place
  for (int j = 1; j <= k_path_steps; ++j) {
    const double f = static_cast<double>(j) / k_path_steps;
    if (const auto d = mfig_geodesic_destination_point(ctx, lat1, lon1, azimuth, distance * f)) {
      geodesic_lon = mfig_continuous_lon_along(d->lon, geodesic_lon, azimuth);
      geodesic.push_back(placed_or_gap(ctx, d->lat, geodesic_lon, lon0, *turn_km));
      if (std::isnan(geodesic.back().x)) refused_lats.push_back(d->lat);
    }
    if (const auto d = mfig_rhumb_destination_point(ctx, lat1, lon1, rhumb->angle, rhumb->distance * f)) {
      rhumb_lon = mfig_continuous_lon_along(d->lon, rhumb_lon, rhumb->angle);
      rhumb_line.push_back(placed_or_gap(ctx, d->lat, rhumb_lon, lon0, *turn_km));
    }
  }
  if (geodesic.size() < 4 || rhumb_line.size() < 4) return std::nullopt;
  // A geodesic over a pole leaves the map at its bottom or top edge (the projection refuses the pole) and
  // comes back half a turn round. The piece after that gap ends at the destination, as the rhumb line
  // does: it is drawn the turns round that end the rhumb line at the same place, and where the gap left
  // it a lone point, destinations in the last step before the end give it its length.
  const auto is_gap = [](const MfigPoint& p) { return std::isnan(p.x); };
  const bool over_pole = std::find_if(geodesic.rbegin(), geodesic.rend(), is_gap) != geodesic.rend() &&
                         std::isfinite(geodesic.back().x);
  std::size_t added_points = 0;
  if (over_pole) {
    const auto piece = std::find_if(geodesic.rbegin(), geodesic.rend(), is_gap).base();  // after the gap
    if (geodesic.end() - piece < 2) {
      std::vector<MfigPoint> added;
      for (const double f : {1 - 0.75 / k_path_steps, 1 - 0.5 / k_path_steps, 1 - 0.25 / k_path_steps})
        if (const auto d = mfig_geodesic_destination_point(ctx, lat1, lon1, azimuth, distance * f))
          if (const auto p = mfig_mercator_point_unwrapped(ctx, d->lat, mfig_continuous_lon(d->lon, geodesic_lon), lon0,
                                                           *turn_km))
            added.push_back(*p);
      added_points = added.size();
      geodesic.insert(geodesic.end() - 1, added.begin(), added.end());
    }
    const auto first = std::find_if(geodesic.rbegin(), geodesic.rend(), is_gap).base();
    const double turns = std::round((rhumb_line.back().x - geodesic.back().x) / *turn_km);
    if (std::isfinite(turns))
      for (auto p = first; p != geodesic.end(); ++p) p->x += turns * *turn_km;
  }

  std::optional<PlotFrame> frame =
      mfig_map_frame(mfig_points_xs(geodesic, rhumb_line), mfig_points_ys(geodesic, rhumb_line));
  if (!frame) return std::nullopt;
  // Paths closer than a line's width draw as one: the rhumb line under the geodesic says so in the key.
  const std::optional<double> apart = mfig_paths_apart_px(*frame, rhumb_line, geodesic);
  const bool one_path = apart && *apart < k_same_path_px;
  mfig_frame_line(*frame, rhumb_line, 1,
                  "rhumb line, " + mfig_length_text(rhumb->distance, 4) + (one_path ? ", under the geodesic" : ""));
  mfig_frame_line(*frame, geodesic, 0, "geodesic, " + mfig_length_text(distance, 4));
  mfig_point_label(*frame, geodesic.front().x, geodesic.front().y, "start");
  mfig_frame_label(*frame, geodesic.back().x, geodesic.back().y, mfig_arrival_text(lat1, lon1, lat2, lon2));
  const std::string body = mfig_frame_finish(std::move(*frame), "Mercator x (km)", "Mercator y (km)", "");

  const std::optional<double> azimuth2 = engine_answer_number(answer, "azimuth2");
  if (!azimuth2) return std::nullopt;
  const std::string caption =
      "From latitude " + mfig_fmt_num(lat1) + ", longitude " + mfig_fmt_num(lon1) + " the geodesic leaves at azimuth " +
      mfig_fmt_num(azimuth) + " for " + mfig_length_text(distance, 6) + " and arrives at " +
      mfig_arrival_text(lat1, lon1, lat2, lon2) + " (arriving azimuth " + mfig_fmt_num(*azimuth2) +
      "); the rhumb line to the same point keeps bearing " + mfig_fmt_num(rhumb->angle) + " and is " +
      mfig_length_text(rhumb->distance, 6) + ". Each path is " + std::to_string(k_path_steps) +
      " destination points computed by the model and projected by its Mercator projection, on which the rhumb line "
      "is straight." +
      (over_pole ? refused_text(refused_lats, azimuth) +
                       (added_points > 0 ? ", with " + std::to_string(added_points) +
                                               " more points in its last step"
                                         : std::string()) +
                       "."
                 : "");
  return figkit_model_figure(ctx, "map", "Geodesic against rhumb line to the destination", caption, body, k_canvas_height);
}

std::optional<Figure> mfig_rhumb_on_mercator(FigureContext& ctx) {
  const Answer& answer = *ctx.answer;
  const auto stated = mfig_si_numbers(answer, {"lat1", "lon1", "bearing", "distance"});
  const auto returned = mfig_output_numbers(answer, {"lat2", "lon2"});
  if (!stated || !returned) return std::nullopt;
  const auto [lat1, lon1, bearing, distance] = *stated;
  const auto [lat2, lon2] = *returned;
  if (!(distance > 0)) return std::nullopt;

  const double lon0 = mfig_mercator_meridian(lon1);
  const std::optional<MfigPoint> start = mfig_mercator_point(ctx, lat1, lon1, lon0);
  const std::optional<double> turn_km = mfig_mercator_turn_km(ctx, lon0);
  if (!start || !turn_km) return std::nullopt;
  const double reach = k_ray_factor * distance;
  // A rhumb line is straight on this map, so the easting it reaches follows from the start: Δx = Δy·tan β,
  // or, heading within a millionth of east or west, k·s·sin β with the start's scale factor k. A point that
  // winds past a whole turn (40,000 km east at 60°) comes back from its longitude whole turns short; they
  // are put back. The scale factor is asked only where a line along the parallel could pass half a turn.
  std::optional<double> scale;
  const auto wound = [&](const MfigPoint& p, double heading, double metres) -> std::optional<MfigPoint> {
    const double c = std::cos(heading * std::numbers::pi / 180), sn = std::sin(heading * std::numbers::pi / 180);
    double wanted = 0;
    if (std::fabs(c) > 1e-6) {
      wanted = start->x + (p.y - start->y) * sn / c;
    } else {
      if (std::fabs(sn) * metres / 1000 < 0.45 * *turn_km * std::cos(lat1 * std::numbers::pi / 180)) return p;
      if (!scale) scale = mfig_mercator_scale(ctx, lat1, lon0);
      if (!scale) return std::nullopt;
      wanted = start->x + *scale * sn * metres / 1000;
    }
    return MfigPoint{p.x + *turn_km * std::round((wanted - p.x) / *turn_km), p.y};
  };

  // A ray ends at its first refused step; one that fails at once is left out. Its longitude follows its
  // previous point the way it heads, so a ray that passes the map's edge runs on straight beyond it.
  struct Ray {
    double bearing;
    std::vector<MfigPoint> points;
  };
  std::vector<Ray> rays;
  for (int b = 0; b < 360; b += 30) {
    Ray ray{static_cast<double>(b), {*start}};
    double lon = lon1;
    for (int k = 1; k <= k_ray_samples; ++k) {
      const auto d = mfig_rhumb_destination_point(ctx, lat1, lon1, ray.bearing, reach * k / k_ray_samples);
      if (!d) break;
      lon = mfig_continuous_lon_along(d->lon, lon, ray.bearing);
      const auto unwrapped = mfig_mercator_point_unwrapped(ctx, d->lat, lon, lon0, *turn_km);
      const auto p = unwrapped ? wound(*unwrapped, ray.bearing, reach * k / k_ray_samples) : std::nullopt;
      if (!p) break;
      ray.points.push_back(*p);
    }
    if (ray.points.size() >= 2) rays.push_back(std::move(ray));
  }
  const std::optional<MfigPoint> unwrapped_target =
      mfig_mercator_point_unwrapped(ctx, lat2, mfig_continuous_lon_along(lon2, lon1, bearing), lon0, *turn_km);
  const std::optional<MfigPoint> target =
      unwrapped_target ? wound(*unwrapped_target, bearing, distance) : std::nullopt;
  if (!target || rays.size() < 4) return std::nullopt;

  std::vector<double> xs, ys;
  std::size_t destinations = 0;
  for (const Ray& ray : rays) {
    for (const MfigPoint& p : ray.points) {
      xs.push_back(p.x);
      ys.push_back(p.y);
    }
    destinations += ray.points.size() - 1;
  }
  xs.push_back(target->x);
  ys.push_back(target->y);
  std::optional<PlotFrame> frame = mfig_map_frame(xs, ys);
  if (!frame) return std::nullopt;

  // Rays that end at a refused step (near a pole) are shorter than the reach: the key and the caption say
  // "up to", for a ray stopped at 87° is no 1,200 km.
  const std::size_t cut_rays = static_cast<std::size_t>(std::count_if(rays.begin(), rays.end(), [](const Ray& ray) {
    return ray.points.size() < static_cast<std::size_t>(k_ray_samples) + 1;
  }));
  const std::string up_to = cut_rays > 0 ? "up to " : "";
  const std::string ray_label = "bearings every 30°, " + up_to + mfig_length_text(reach, 4);
  for (const Ray& ray : rays) mfig_frame_line(*frame, ray.points, 3, ray_label);
  const MfigPoint marked[] = {*start, *target};
  mfig_frame_line(*frame, marked, 0, "bearing " + mfig_num6(bearing) + ", " + mfig_length_text(distance, 4));
  // The start, where every ray meets, is kept clear: a label there would name the wrong point.
  if (mfig_drawable(*frame, start->x, start->y)) {
    const double sx = mfig_px(*frame, start->x), sy = mfig_py(*frame, start->y);
    frame->marks.push_back({sx - 7, sy - 7, sx + 7, sy + 7});
  }
  // The destination's label first, so that the short bearing texts make room for it.
  mfig_frame_label(*frame, target->x, target->y, mfig_arrival_text(lat1, lon1, lat2, lon2));
  for (const Ray& ray : rays) {
    // The bearing about 10 px beyond the ray's end, in its own direction.
    const double beta = ray.bearing * M_PI / 180;
    mfig_text_at(*frame, ray.points.back().x, ray.points.back().y, 10 * std::sin(beta), 4 - 10 * std::cos(beta),
                 "middle", k_legend_text, mfig_fmt_num(ray.bearing));
  }
  const std::string body = mfig_frame_finish(std::move(*frame), "Mercator x (km)", "Mercator y (km)", "");

  const std::string caption =
      "Rhumb lines from latitude " + mfig_fmt_num(lat1) + ", longitude " + mfig_fmt_num(lon1) +
      " at bearings 0° to 330° for " + up_to + mfig_length_text(reach, 6) +
      (cut_rays > 0 ? " (" + std::to_string(cut_rays) + (cut_rays == 1 ? " ray ends" : " rays end") +
                          " at the last point the model returns, short of it)"
                    : std::string()) +
      ", every point a destination returned by the model and projected by its Mercator projection (" +
      std::to_string(destinations) +
      " points): each constant-bearing path is a straight ray on this map. Marked: bearing " + mfig_fmt_num(bearing) +
      " for " + mfig_length_text(distance, 6) + " → " + mfig_arrival_text(lat1, lon1, lat2, lon2) + ".";
  return figkit_model_figure(ctx, "map", "Rhumb lines are straight on a Mercator map", caption, body, k_canvas_height);
}

}  // namespace telvar::model
