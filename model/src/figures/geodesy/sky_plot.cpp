// The station's sky: the look angles the model returns for targets along the stated target's latitude,
// every 5° of longitude within 90° of it, on a polar plot with the zenith at the centre and the horizon
// at the rim; the stated target is marked. Texts keep off each other, the rings and the track: a name with
// no free place by its mark is left out.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "figures/plot_kit.h"
#include "figures/text_width.h"
#include "geodesy_figures.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

constexpr double k_width = 520;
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

// What the texts of the plot keep off: the texts written so far, the track's segments and the dashed
// rings (the horizon among them), in pixels.
struct SkyRoom {
  std::vector<std::array<double, 4>> boxes;  // left, top, right, bottom
  std::vector<std::array<double, 4>> track;
  std::vector<double> rings;

  static std::array<double, 4> box_of(double x, double y, std::string_view anchor, std::string_view text) {
    const double w = fig_text_width(text, k_legend_font);
    const double left = anchor == "end" ? x - w : anchor == "middle" ? x - w / 2 : x;
    return {left, y - 0.76 * k_legend_font.size, left + w, y + 0.24 * k_legend_font.size};
  }
  // A ring runs through a box when its radius lies between the box's nearest and farthest distances
  // from the centre.
  static bool ring_through(double r, const std::array<double, 4>& b) {
    const double dx = std::max({b[0] - k_centre_x, 0.0, k_centre_x - b[2]});
    const double dy = std::max({b[1] - k_centre_y, 0.0, k_centre_y - b[3]});
    const double fx = std::max(std::fabs(b[0] - k_centre_x), std::fabs(b[2] - k_centre_x));
    const double fy = std::max(std::fabs(b[1] - k_centre_y), std::fabs(b[3] - k_centre_y));
    return std::hypot(dx, dy) - 2 < r && r < std::hypot(fx, fy) + 2;
  }
  bool free(const std::array<double, 4>& b) const {
    if (b[0] < 4 || b[2] > k_width - 4 || b[1] < 4 || b[3] > k_height - 4) return false;
    const auto apart = [&](const std::array<double, 4>& o) {
      return b[2] + 2 <= o[0] || o[2] + 2 <= b[0] || b[3] + 2 <= o[1] || o[3] + 2 <= b[1];
    };
    return std::all_of(boxes.begin(), boxes.end(), apart) &&
           std::none_of(rings.begin(), rings.end(), [&](double r) { return ring_through(r, b); }) &&
           std::none_of(track.begin(), track.end(),
                        [&](const auto& t) { return fig_segment_crosses(t, b[0] - 1, b[1] - 1, b[2] + 1, b[3] + 1); });
  }
  // Writes the text at the first free place and keeps its box; false (nothing written) when none is.
  bool write(FigCanvas& canvas, std::span<const std::array<double, 2>> places, std::string_view anchor,
             std::string_view text) {
    for (const auto& [x, y] : places) {
      const std::array<double, 4> b = box_of(x, y, anchor, text);
      if (!free(b)) continue;
      figkit_text_in_bounds(canvas, x, y, anchor, "kop-lt", text);
      boxes.push_back(b);
      return true;
    }
    return false;
  }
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
  SkyRoom room;
  // The headline texts first: the compass and the rings' names keep off them.
  const std::string heading = "station " + mfig_fmt_num(lat0) + ", " + mfig_fmt_num(lon0);
  const std::string look_text = "az " + mfig_fmt_num(azimuth) + ", el " + mfig_fmt_num(elevation);
  const std::string targets = "targets at " + mfig_fmt_num(lat) + ", " + mfig_measure6(h / 1000) + " km";
  figkit_text_in_bounds(canvas, 16, 22, "start", "kop-bt", heading);
  figkit_text_in_bounds(canvas, 16, 40, "start", "kop-vt", look_text);
  figkit_text_in_bounds(canvas, 504, 22, "end", "kop-lt", targets);
  room.boxes.push_back({16, 22 - 10, 16 + fig_text_width(heading, k_bold_font), 22 + 3});
  room.boxes.push_back({16, 40 - 10, 16 + fig_text_width(look_text, k_value_font), 40 + 3});
  room.boxes.push_back({504 - fig_text_width(targets, k_legend_font), 22 - 10, 504, 22 + 3});

  const double ring_elevations[] = {60, 30, 0};
  for (const double e : ring_elevations) {
    const double r = (90 - e) * k_horizon_radius / 90;
    fig_fragment(body, "<circle class=\"kop-c4\" cx=\"{:.0}\" cy=\"{:.0}\" r=\"{}\" stroke-dasharray=\"4 4\"/>",
                 {k_centre_x, k_centre_y, r});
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
    figkit_text_in_bounds(canvas, x, y, "middle", "kop-lt", directions[i]);
    room.boxes.push_back(SkyRoom::box_of(x, y, "middle", directions[i]));
  }

  std::vector<MfigPoint> track;
  for (const SkySample& s : visible) track.push_back(mfig_sky_pixel(s.azimuth, s.elevation));
  if (track.size() >= 2) {
    std::string d;
    for (const MfigPoint& p : track) fig_fragment(d, d.empty() ? "M{},{} " : "L{},{} ", {p.x, p.y});
    d.pop_back();
    body += "<path class=\"kop-c3\" d=\"" + d + "\"/>";
    for (std::size_t i = 1; i < track.size(); ++i) room.track.push_back({track[i - 1].x, track[i - 1].y, track[i].x, track[i].y});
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
    fig_fragment(body, "<circle class=\"kop-d3\" cx=\"{}\" cy=\"{}\" r=\"2.6\"/>", {p.x, p.y});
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
  if (marked) fig_fragment(body, "<circle class=\"kop-m\" cx=\"{}\" cy=\"{}\" r=\"6\"/>", {marked->x, marked->y});

  const std::string caption =
      "A sky plot seen from " + mfig_fmt_num(lat0) + ", " + mfig_fmt_num(lon0) + ", " + mfig_measure6(h0) +
      " m (zenith at the centre, horizon at the edge, azimuth clockwise from north): the look angles the model "
      "returns for targets at latitude " +
      mfig_fmt_num(lat) + ", height " + mfig_measure6(h / 1000) + " km and longitudes every 5° from " +
      mfig_fmt_num(lon - 90) + " to " + mfig_fmt_num(lon + 90) + " (the " + std::to_string(visible.size()) +
      " above the horizon" +
      (unnamed.empty() ? std::string() : "; not named for want of room: " + fig_join(unnamed, ", ")) +
      "). Marked: longitude " + mfig_fmt_num(lon) + ", azimuth " + mfig_fmt_num(azimuth) +
      ", elevation " + mfig_fmt_num(elevation) + ", slant range " + mfig_measure6(slant_range / 1000) + " km.";
  return figkit_model_figure(ctx, "sky", "Targets along the latitude in the station's sky", caption, body, k_height);
}

}  // namespace telvar::model
