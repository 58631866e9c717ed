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

namespace {

constexpr double k_track_dot_px = 2.6;
constexpr double k_marker_px = 6;
// Every fourth step either side of the stated longitude (every 20°) is named: more crowd the track.
constexpr long k_named_every = 4;
// Half the height of a compass text, and the drop from its middle to its baseline.
constexpr double k_direction_half_height = 6.5;
constexpr double k_direction_baseline = 4.7;

// The visible samples of the stated target's latitude, every k_step_deg within 90° of its longitude, each
// a re-solve; failed, refused and below-horizon runs only thin the track.
std::vector<SkySample> read_visible(FigureContext& ctx, double lon) {
  std::vector<SkySample> visible;
  for (int k = -k_steps; k <= k_steps; ++k) {
    const double sample_lon = lon + k_step_deg * k;
    const std::optional<Answer> run = engine_resolve_numbers(ctx, {{"lon", sample_lon}});
    if (!run) continue;
    const auto angles = mfig_output_numbers(*run, {"azimuth", "elevation"});
    if (angles && (*angles)[1] >= 0) visible.push_back({sample_lon, (*angles)[0], (*angles)[1]});
  }
  return visible;
}

constexpr double k_ring_elevations[] = {60, 30, 0};
constexpr std::string_view k_ring_labels[] = {"elev. 60°", "elev. 30°", "elev. 0°"};

// The dashed elevation rings, then the compass directions centred just outside the horizon: as far out as
// the text's half-width and half-height reach along its bearing, so that no corner of it touches the ring.
void draw_compass(FigCanvas& canvas, MfigPolarRoom& room) {
  for (const double e : k_ring_elevations) {
    const double r = (90 - e) * k_horizon_radius / 90;
    fig_fragment(canvas.body, "<circle class=\"{c}\" cx=\"{:.0}\" cy=\"{:.0}\" r=\"{}\" stroke-dasharray=\"4 4\"/>",
                 {k_centre_x, k_centre_y, r}, {k_line_colours.muted()});
    room.rings.push_back(r);
  }
  const char* const directions[] = {"N", "30°", "60°", "E", "120°", "150°", "S", "210°", "240°", "W", "300°", "330°"};
  for (int i = 0; i < 12; ++i) {
    const double a = radians(30.0 * i);
    const double reach = k_direction_gap + std::fabs(std::sin(a)) * fig_text_width(directions[i], k_legend_font) / 2 +
                         std::fabs(std::cos(a)) * k_direction_half_height;
    const double x = k_centre_x + (k_horizon_radius + reach) * std::sin(a),
                 y = k_centre_y - (k_horizon_radius + reach) * std::cos(a) + k_direction_baseline;
    figkit_text_in_bounds(canvas, x, y, "middle", k_legend_text, directions[i]);
    room.boxes.push_back(MfigPolarRoom::box_of(x, y, "middle", directions[i]));
  }
}

// The track through the visible samples, its pieces kept for the texts.
void draw_track(FigCanvas& canvas, MfigPolarRoom& room, std::span<const MfigPoint> track) {
  if (track.size() < 2) return;
  std::string d;
  for (const MfigPoint& p : track) fig_fragment(d, d.empty() ? "M{},{} " : "L{},{} ", {p.x, p.y});
  d.pop_back();
  canvas.body += "<path class=\"" + std::string(k_line_colours.accent(2)) + "\" d=\"" + d + "\"/>";
  for (std::size_t i = 1; i < track.size(); ++i) room.segments.push_back({track[i - 1].x, track[i - 1].y, track[i].x, track[i].y});
}

// Each ring's name just outside it, at the first of a few bearings where it keeps off the compass, the
// track and the other texts; a ring with no such place stays unnamed (the caption gives the scale).
void name_rings(FigCanvas& canvas, MfigPolarRoom& room) {
  for (std::size_t i = 0; i < std::size(k_ring_labels); ++i) {
    const double r = room.rings[i];
    std::vector<std::array<double, 2>> places;
    for (const double bearing : {40.0, 30.0, 20.0, 50.0, 320.0, 330.0, 340.0, 310.0, 140.0, 220.0})
      places.push_back({k_centre_x + r * std::sin(radians(bearing)) +
                            (bearing < 180 ? 4 : -4 - fig_text_width(k_ring_labels[i], k_legend_font)),
                        k_centre_y - r * std::cos(radians(bearing)) + (bearing < 90 || bearing > 270 ? -4 : 13)});
    room.write(canvas, places, "start", k_ring_labels[i]);
  }
}

// The track's dots, every k_named_every-th step either side named by its longitude, below, above or beside
// its dot where the name keeps off the track, the rings and the other texts. Returns the names left out.
std::vector<std::string> write_samples(FigCanvas& canvas, MfigPolarRoom& room, std::span<const SkySample> visible,
                                       std::span<const MfigPoint> track, double lon) {
  std::vector<std::string> unnamed;
  for (std::size_t k = 0; k < visible.size(); ++k) {
    const SkySample& s = visible[k];
    const MfigPoint p = track[k];
    fig_fragment(canvas.body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>", {p.x, p.y, k_track_dot_px},
                 {k_dot_colours.accent(2)});
    const long step = std::lround((s.lon - lon) / k_step_deg);
    if (step == 0 || step % k_named_every != 0) continue;
    const std::string name = mfig_fmt_lon(s.lon);
    const std::array<double, 2> places[] = {{p.x, p.y + 16}, {p.x, p.y - 7}, {p.x, p.y + 22}, {p.x, p.y - 13}};
    if (room.write(canvas, places, "middle", name)) continue;
    const double w = fig_text_width(name, k_legend_font);
    const std::array<double, 2> sides[] = {{p.x + 6 + w / 2, p.y + 4.5},  {p.x - 6 - w / 2, p.y + 4.5},
                                           {p.x + 5 + w / 2, p.y - 6},    {p.x - 5 - w / 2, p.y - 6},
                                           {p.x + 5 + w / 2, p.y + 15},   {p.x - 5 - w / 2, p.y + 15}};
    if (!room.write(canvas, sides, "middle", name)) unnamed.push_back(name);
  }
  return unnamed;
}

}  // namespace

std::optional<Figure> mfig_look_angles_sky(FigureContext& ctx) {
  // Read: the stated target and its look angles, the samples along its latitude, the station.
  const Answer& answer = *ctx.answer;
  const auto target = mfig_si_numbers(answer, {"lat", "lon", "h"});
  const auto look = mfig_output_numbers(answer, {"azimuth", "elevation", "slant_range"});
  if (!target || !look) return std::nullopt;
  const auto [lat, lon, h] = *target;
  const auto [azimuth, elevation, slant_range] = *look;
  const std::vector<SkySample> visible = read_visible(ctx, lon);
  const auto station = mfig_si_numbers(answer, {"lat0", "lon0", "h0"});
  if (!station) return std::nullopt;
  const auto [lat0, lon0, h0] = *station;

  // Lay out: the samples and the stated target (when above the horizon) in pixels.
  std::vector<MfigPoint> track;
  for (const SkySample& s : visible) track.push_back(mfig_sky_pixel(s.azimuth, s.elevation));
  std::optional<MfigPoint> marked;
  if (elevation >= 0) marked = mfig_sky_pixel(azimuth, elevation);

  // Draw. The headline texts first: the compass and the rings' names keep off them.
  FigCanvas canvas{"", k_width, k_height};
  MfigPolarRoom room{k_centre_x, k_centre_y, k_width, k_height, {}, {}, {}};
  const std::string heading = "station " + mfig_fmt_num(lat0) + ", " + mfig_fmt_num(lon0);
  const std::string look_text = "az " + mfig_fmt_num(azimuth) + ", el " + mfig_fmt_num(elevation);
  const std::string targets = "targets at " + mfig_fmt_num(lat) + ", " + mfig_length_text(h, 6);
  room.headline(canvas, heading, look_text, targets);
  draw_compass(canvas, room);
  draw_track(canvas, room, track);
  if (marked)
    room.boxes.push_back({marked->x - k_marker_px, marked->y - k_marker_px, marked->x + k_marker_px, marked->y + k_marker_px});
  for (const MfigPoint& p : track)
    room.boxes.push_back({p.x - k_track_dot_px, p.y - k_track_dot_px, p.x + k_track_dot_px, p.y + k_track_dot_px});
  name_rings(canvas, room);
  const std::vector<std::string> unnamed = write_samples(canvas, room, visible, track, lon);
  if (marked)
    fig_fragment(canvas.body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"{:.0}\"/>", {marked->x, marked->y, k_marker_px},
                 {k_marker_class});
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
      mfig_fmt_num(lat) + ", height " + mfig_length_text(h, 6) + " and longitudes every 5° within 90° of " +
      mfig_fmt_lon(lon) + " (" +
      (visible.empty() ? std::string("none") : visible.size() == 1 ? std::string("one") : "the " + std::to_string(visible.size())) +
      " above the horizon" +
      (unnamed.empty() ? std::string() : "; not named for want of room: " + fig_join(unnamed, ", ")) +
      "). " + (marked ? "Marked: longitude " : "Not marked, below the horizon: longitude ") + mfig_fmt_lon(lon) +
      ", azimuth " + mfig_fmt_num(azimuth) + ", elevation " + mfig_fmt_num(elevation) + ", slant range " +
      mfig_length_text(slant_range, 6) + ".";
  return figkit_model_figure(ctx, "sky", "Targets along the latitude in the station's sky", caption, canvas.body,
                             k_height);
}

}  // namespace telvar::model
