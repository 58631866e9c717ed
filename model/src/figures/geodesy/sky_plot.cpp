// The station's sky: the look angles the model returns for targets along the stated target's latitude,
// every 5° of longitude within 90° of it, on a polar plot with the zenith at the centre and the horizon
// at the rim; the stated target is marked.
#include <cmath>
#include <string>
#include <vector>

#include "figures/plot_kit.h"
#include "geodesy_figures.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

constexpr double k_width = 520;
constexpr double k_height = 440;
constexpr double k_centre_x = 250;
constexpr double k_centre_y = 232;
constexpr double k_horizon_radius = 175;
constexpr double k_direction_radius = 191;  // the compass texts just outside the horizon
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

  FigCanvas canvas{"", k_width, k_height};
  std::string& body = canvas.body;
  const char* const ring_labels[] = {"elev. 60°", "elev. 30°", "elev. 0°"};
  const double ring_elevations[] = {60, 30, 0};
  for (int i = 0; i < 3; ++i) {
    const double r = (90 - ring_elevations[i]) * k_horizon_radius / 90;
    fig_fragment(body, "<circle class=\"kop-c4\" cx=\"{:.0}\" cy=\"{:.0}\" r=\"{}\" stroke-dasharray=\"4 4\"/>",
                 {k_centre_x, k_centre_y, r});
    figkit_text_in_bounds(canvas, k_centre_x + r * std::sin(radians(40)) + 4,
                          k_centre_y - r * std::cos(radians(40)) - 4, "start", "kop-lt", ring_labels[i]);
  }
  const char* const directions[] = {"N", "30°", "60°", "E", "120°", "150°", "S", "210°", "240°", "W", "300°", "330°"};
  for (int i = 0; i < 12; ++i) {
    const double a = radians(30.0 * i);
    figkit_text_in_bounds(canvas, k_centre_x + k_direction_radius * std::sin(a),
                          k_centre_y - k_direction_radius * std::cos(a) + 5, "middle", "kop-lt", directions[i]);
  }

  if (visible.size() >= 2) {
    std::string d;
    for (const SkySample& s : visible) {
      const MfigPoint p = mfig_sky_pixel(s.azimuth, s.elevation);
      fig_fragment(d, d.empty() ? "M{},{} " : "L{},{} ", {p.x, p.y});
    }
    d.pop_back();
    body += "<path class=\"kop-c3\" d=\"" + d + "\"/>";
  }
  for (const SkySample& s : visible) {
    const MfigPoint p = mfig_sky_pixel(s.azimuth, s.elevation);
    fig_fragment(body, "<circle class=\"kop-d3\" cx=\"{}\" cy=\"{}\" r=\"2.6\"/>", {p.x, p.y});
    // Every fourth step either side is named by its longitude.
    const long step = std::lround((s.lon - lon) / k_step_deg);
    if (step != 0 && step % 4 == 0)
      figkit_text_in_bounds(canvas, p.x, p.y + 16, "middle", "kop-lt", mfig_fmt_num(s.lon));
  }
  if (elevation >= 0) {
    const MfigPoint m = mfig_sky_pixel(azimuth, elevation);
    fig_fragment(body, "<circle class=\"kop-m\" cx=\"{}\" cy=\"{}\" r=\"6\"/>", {m.x, m.y});
  }

  const auto station = mfig_si_numbers(answer, {"lat0", "lon0", "h0"});
  if (!station) return std::nullopt;
  const auto [lat0, lon0, h0] = *station;
  figkit_text_in_bounds(canvas, 16, 40, "start", "kop-vt",
                        "az " + mfig_fmt_num(azimuth) + ", el " + mfig_fmt_num(elevation));
  figkit_text_in_bounds(canvas, 16, 22, "start", "kop-bt", "station " + mfig_fmt_num(lat0) + ", " + mfig_fmt_num(lon0));
  figkit_text_in_bounds(canvas, 504, 22, "end", "kop-lt",
                        "targets at " + mfig_fmt_num(lat) + ", " + mfig_measure6(h / 1000) + " km");

  const std::string caption =
      "A sky plot seen from " + mfig_fmt_num(lat0) + ", " + mfig_fmt_num(lon0) + ", " + mfig_measure6(h0) +
      " m (zenith at the centre, horizon at the edge, azimuth clockwise from north): the look angles the model "
      "returns for targets at latitude " +
      mfig_fmt_num(lat) + ", height " + mfig_measure6(h / 1000) + " km and longitudes every 5° from " +
      mfig_fmt_num(lon - 90) + " to " + mfig_fmt_num(lon + 90) + " (the " + std::to_string(visible.size()) +
      " above the horizon). Marked: longitude " + mfig_fmt_num(lon) + ", azimuth " + mfig_fmt_num(azimuth) +
      ", elevation " + mfig_fmt_num(elevation) + ", slant range " + mfig_measure6(slant_range / 1000) + " km.";
  return figkit_model_figure(ctx, "sky", "Targets along the latitude in the station's sky", caption, body, k_height);
}

}  // namespace telvar::model
