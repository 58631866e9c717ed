// The station's sky: the look angles the model returns for targets along the stated target's latitude,
// every 5° of longitude within 90° of it, on a polar plot with the zenith at the centre and the horizon
// at the rim; the stated target is marked. Texts keep off each other, the rings and the track: a name with
// no free place by its mark is left out.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "drawings/polar_room.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "geodesy_figures.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

constexpr double k_width = k_canvas_width;
constexpr double k_height = 440;
constexpr double k_centre_x = 250;
constexpr double k_centre_y = 232;
constexpr double k_horizon_radius = 175;
constexpr double k_direction_gap = 5;  // between the horizon and the compass texts
constexpr int k_steps = 18;                 // samples every 5° from -90° to +90° of the stated longitude
constexpr double k_step_deg = 5;

double radians(double degrees) { return degrees * M_PI / 180; }

struct SkySample {
  double lon, azimuth, elevation;
};

}  // namespace

MfigPoint mfig_sky_pixel(double azimuth, double elevation) {
  const double rho = (90 - elevation) * k_horizon_radius / 90;
  return {k_centre_x + rho * std::sin(radians(azimuth)), k_centre_y - rho * std::cos(radians(azimuth))};
}

std::optional<Figure> mfig_look_angles_sky(FigureContext& ctx) {
  const Answer& answer = *ctx.answer;
  const auto target = mfig_si_numbers(answer, {"lat", "lon", "h"});
  const auto look = mfig_output_numbers(answer, {"azimuth", "elevation", "slant_range"});
  if (!target || !look) return std::nullopt;
  const auto [lat, lon, h] = *target;
  const auto [azimuth, elevation, slant_range] = *look;

  // Failed, refused and below-horizon runs only thin the track.
  std::vector<SkySample> visible;
  for (int k = -k_steps; k <= k_steps; ++k) {
    const double sample_lon = lon + k_step_deg * k;
    const std::optional<Answer> run = engine_resolve_numbers(ctx, {{"lon", sample_lon}});
    if (!run) continue;
    const auto angles = mfig_output_numbers(*run, {"azimuth", "elevation"});
    if (angles && (*angles)[1] >= 0) visible.push_back({sample_lon, (*angles)[0], (*angles)[1]});
  }

  const auto station = mfig_si_numbers(answer, {"lat0", "lon0", "h0"});
  if (!station) return std::nullopt;
  const auto [lat0, lon0, h0] = *station;

  FigCanvas canvas{"", k_width, k_height};
  std::string& body = canvas.body;
  MfigPolarRoom room{k_centre_x, k_centre_y, k_width, k_height, {}, {}, {}};
  // The headline texts first: the compass and the rings' names keep off them.
  const std::string heading = "station " + mfig_fmt_num(lat0) + ", " + mfig_fmt_num(lon0);
  const std::string look_text = "az " + mfig_fmt_num(azimuth) + ", el " + mfig_fmt_num(elevation);
  const std::string targets = "targets at " + mfig_fmt_num(lat) + ", " + mfig_measure6(h / 1000) + " km";
  room.headline(canvas, heading, look_text, targets);

  const double ring_elevations[] = {60, 30, 0};
  for (const double e : ring_elevations) {
    const double r = (90 - e) * k_horizon_radius / 90;
    fig_fragment(body, "<circle class=\"{c}\" cx=\"{:.0}\" cy=\"{:.0}\" r=\"{}\" stroke-dasharray=\"4 4\"/>",
                 {k_centre_x, k_centre_y, r}, {k_line_colours.muted()});
    room.rings.push_back(r);
  }
  const char* const directions[] = {"N", "30°", "60°", "E", "120°", "150°", "S", "210°", "240°", "W", "300°", "330°"};
  for (int i = 0; i < 12; ++i) {
    // Centred just outside the horizon: as far out as the text's half-width and half-height reach along
    // its bearing, so that no corner of it touches the ring.
    const double a = radians(30.0 * i);
    const double reach = k_direction_gap + std::fabs(std::sin(a)) * fig_text_width(directions[i], k_legend_font) / 2 +
                         std::fabs(std::cos(a)) * 6.5;
    const double x = k_centre_x + (k_horizon_radius + reach) * std::sin(a),
                 y = k_centre_y - (k_horizon_radius + reach) * std::cos(a) + 4.7;
    figkit_text_in_bounds(canvas, x, y, "middle", k_legend_text, directions[i]);
    room.boxes.push_back(MfigPolarRoom::box_of(x, y, "middle", directions[i]));
  }

  std::vector<MfigPoint> track;
  for (const SkySample& s : visible) track.push_back(mfig_sky_pixel(s.azimuth, s.elevation));
  if (track.size() >= 2) {
    std::string d;
    for (const MfigPoint& p : track) fig_fragment(d, d.empty() ? "M{},{} " : "L{},{} ", {p.x, p.y});
    d.pop_back();
    body += "<path class=\"" + std::string(k_line_colours.accent(2)) + "\" d=\"" + d + "\"/>";
    for (std::size_t i = 1; i < track.size(); ++i) room.segments.push_back({track[i - 1].x, track[i - 1].y, track[i].x, track[i].y});
  }
  std::optional<MfigPoint> marked;
  if (elevation >= 0) marked = mfig_sky_pixel(azimuth, elevation);
  if (marked) room.boxes.push_back({marked->x - 6, marked->y - 6, marked->x + 6, marked->y + 6});
  for (const MfigPoint& p : track) room.boxes.push_back({p.x - 2.6, p.y - 2.6, p.x + 2.6, p.y + 2.6});

  // Each ring's name just outside it, at the first of a few bearings where it keeps off the compass, the
  // track and the other texts; a ring with no such place stays unnamed (the caption gives the scale).
  const char* const ring_labels[] = {"elev. 60°", "elev. 30°", "elev. 0°"};
  for (int i = 0; i < 3; ++i) {
    const double r = room.rings[static_cast<std::size_t>(i)];
    std::vector<std::array<double, 2>> places;
    for (const double bearing : {40.0, 30.0, 20.0, 50.0, 320.0, 330.0, 340.0, 310.0, 140.0, 220.0})
      places.push_back({k_centre_x + r * std::sin(radians(bearing)) +
                            (bearing < 180 ? 4 : -4 - fig_text_width(ring_labels[i], k_legend_font)),
                        k_centre_y - r * std::cos(radians(bearing)) + (bearing < 90 || bearing > 270 ? -4 : 13)});
    room.write(canvas, places, "start", ring_labels[i]);
  }

  std::vector<std::string> unnamed;  // the longitudes with no free place by their dots
  for (std::size_t k = 0; k < visible.size(); ++k) {
    const SkySample& s = visible[k];
    const MfigPoint p = track[k];
    fig_fragment(body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"2.6\"/>", {p.x, p.y}, {k_dot_colours.accent(2)});
    // Every fourth step either side is named by its longitude, below, above or beside its dot where the
    // name keeps off the track, the rings and the other texts; else it is left out.
    const long step = std::lround((s.lon - lon) / k_step_deg);
    if (step == 0 || step % 4 != 0) continue;
    const std::string name = mfig_fmt_num(s.lon);
    const std::array<double, 2> places[] = {{p.x, p.y + 16}, {p.x, p.y - 7}, {p.x, p.y + 22}, {p.x, p.y - 13}};
    if (room.write(canvas, places, "middle", name)) continue;
    const double w = fig_text_width(name, k_legend_font);
    const std::array<double, 2> sides[] = {{p.x + 6 + w / 2, p.y + 4.5},  {p.x - 6 - w / 2, p.y + 4.5},
                                           {p.x + 5 + w / 2, p.y - 6},    {p.x - 5 - w / 2, p.y - 6},
                                           {p.x + 5 + w / 2, p.y + 15},   {p.x - 5 - w / 2, p.y + 15}};
    if (!room.write(canvas, sides, "middle", name)) unnamed.push_back(name);
  }
  if (marked)
    fig_fragment(body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"6\"/>", {marked->x, marked->y}, {k_marker_class});
  // An empty sky says why it is empty, so that it does not read as a plot that failed to draw.
  // Two lines, inside the innermost ring.
  if (visible.empty() && !marked) {
    figkit_text_in_bounds(canvas, k_centre_x, k_centre_y - 3, "middle", k_legend_text, "no target above");
    figkit_text_in_bounds(canvas, k_centre_x, k_centre_y + 12, "middle", k_legend_text, "the horizon");
  }

  const std::string caption =
      "A sky plot seen from " + mfig_fmt_num(lat0) + ", " + mfig_fmt_num(lon0) + ", " + mfig_measure6(h0) +
      " m (zenith at the centre, horizon at the edge, azimuth clockwise from north): the look angles the model "
      "returns for targets at latitude " +
      mfig_fmt_num(lat) + ", height " + mfig_measure6(h / 1000) + " km and longitudes every 5° from " +
      mfig_fmt_num(lon - 90) + " to " + mfig_fmt_num(lon + 90) + " (" +
      (visible.empty() ? std::string("none") : visible.size() == 1 ? std::string("one") : "the " + std::to_string(visible.size())) +
      " above the horizon" +
      (unnamed.empty() ? std::string() : "; not named for want of room: " + fig_join(unnamed, ", ")) +
      "). " + (marked ? "Marked: longitude " : "Not marked, below the horizon: longitude ") + mfig_fmt_num(lon) +
      ", azimuth " + mfig_fmt_num(azimuth) + ", elevation " + mfig_fmt_num(elevation) + ", slant range " +
      mfig_measure6(slant_range / 1000) + " km.";
  return figkit_model_figure(ctx, "sky", "Targets along the latitude in the station's sky", caption, body, k_height);
}

}  // namespace telvar::model
