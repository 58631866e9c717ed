// The hillshade the model returns for the stated window as the sun goes round, at the stated altitude and
// at a contrasting one, on a polar plot: the direction is the sun's azimuth, the radius the shade.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "drawings/grids.h"
#include "drawings/polar_room.h"
#include "figures/plot_kit.h"
#include "figures/style.h"
#include "figures/text_width.h"
#include "solve/figure_context.h"
#include "terrain_figures.h"

namespace telvar::model {

namespace {

struct SunSweepSeries {
  double altitude = 0.0;
  std::vector<MfigPoint> points;  // (azimuth, hillshade)
};

// The polar position of shade h for a sun at azimuth a (degrees, clockwise from north, north up).
MfigPoint polar(double a, double h) {
  const double r = h * 170 / 255, t = a * 0.017453292519943295;
  return {250 + r * std::sin(t), 236 - r * std::cos(t)};
}

// Every 10° from 0 to 360 (0 sent again for 360, closing the curve); steps that are not solved are left out.
SunSweepSeries sweep(FigureContext& ctx, double altitude) {
  SunSweepSeries series{altitude, {}};
  for (int i = 0; i <= 360; i += 10) {
    const std::optional<Answer> answer =
        engine_resolve_numbers(ctx, {{"sun_azimuth", static_cast<double>(i % 360)}, {"sun_altitude", altitude}});
    if (!answer) continue;
    if (const std::optional<double> h = engine_answer_number(*answer, "hillshade"))
      series.points.push_back({static_cast<double>(i), *h});
  }
  return series;
}

}  // namespace

std::optional<Figure> mfig_hillshade(FigureContext& ctx) {
  const std::optional<double> azimuth = engine_si_find(ctx.answer->si, "sun_azimuth");
  const std::optional<double> altitude = engine_si_find(ctx.answer->si, "sun_altitude");
  if (!azimuth || !altitude) return std::nullopt;
  const std::optional<double> shade = engine_answer_number(*ctx.answer, "hillshade");
  if (!shade) return std::nullopt;
  const double contrast = *altitude < 32.5 ? 60 : 20;

  std::vector<SunSweepSeries> drawn;
  for (const double e : {*altitude, contrast}) {
    SunSweepSeries s = sweep(ctx, e);
    if (s.points.size() >= 6) drawn.push_back(std::move(s));
  }
  if (drawn.empty()) return std::nullopt;

  FigCanvas canvas{"", k_canvas_width, 440};
  // The rings' values keep off the rings, the curves, the compass, the legend and the headline.
  MfigPolarRoom room{250, 236, k_canvas_width, 440, {}, {}, {}};
  constexpr int k_levels[] = {64, 128, 192, 255};
  for (const int v : k_levels) {
    const double r = v * 170.0 / 255;
    fig_fragment(canvas.body, "<circle class=\"{c}\" cx=\"250\" cy=\"236\" r=\"{}\" stroke-dasharray=\"4 4\"/>", {r},
                 {k_line_colours.muted()});
    room.rings.push_back(r);
  }
  static constexpr std::string_view k_compass[] = {"N", "30°",  "60°",  "E", "120°", "150°",
                                                   "S", "210°", "240°", "W", "300°", "330°"};
  for (std::size_t k = 0; k < 12; ++k) {
    const double t = 30.0 * static_cast<double>(k) * 0.017453292519943295;
    // Out along its bearing until no corner of it touches the outer ring.
    double x = 0, y = 0;
    for (double r = 186; r < 216; ++r) {
      x = 250 + r * std::sin(t), y = 236 - r * std::cos(t) + 5;
      if (!room.ring_through(room.rings.back(), MfigPolarRoom::box_of(x, y, "middle", k_compass[k]))) break;
    }
    figkit_text_in_bounds(canvas, x, y, "middle", k_legend_text, k_compass[k]);
    room.boxes.push_back(MfigPolarRoom::box_of(x, y, "middle", k_compass[k]));
  }
  for (std::size_t j = 0; j < drawn.size(); ++j) {
    std::string d;
    for (std::size_t i = 0; i < drawn[j].points.size(); ++i) {
      const MfigPoint at = polar(drawn[j].points[i].x, drawn[j].points[i].y);
      fig_fragment(d, d.empty() ? "M{},{} " : "L{},{} ", {at.x, at.y});
      if (i > 0) {
        const MfigPoint from = polar(drawn[j].points[i - 1].x, drawn[j].points[i - 1].y);
        room.segments.push_back({from.x, from.y, at.x, at.y});
      }
    }
    d.pop_back();
    fig_fragment(canvas.body, "<path class=\"{c}\" d=\"", {}, {k_line_colours.accent(j == 0 ? 0 : 2)});
    canvas.body += d + "\"/>";
    fig_fragment(canvas.body, "<rect class=\"{c}\" x=\"330\" y=\"{:.0}\"", {j == 0 ? 12.0 : 30.0},
                 {k_bar_colours.accent(j == 0 ? 0 : 2)});
    canvas.body += " width=\"12\" height=\"10\"/>";
    const std::string key = "sun " + mfig_fmt_num(drawn[j].altitude) + " high";
    const double y = 18 * static_cast<double>(j) + 21;
    figkit_text_in_bounds(canvas, 348, y, "start", k_legend_text, key);
    room.boxes.push_back({330, y - 10, 348 + fig_text_width(key, k_legend_font), y + 3});
  }
  const std::string headline = "sun at " + mfig_fmt_num(*azimuth) + ": hillshade " + mfig_num6(*shade);
  room.boxes.push_back({16, 22 - 11, 16 + fig_text_width(headline, k_value_font), 22 + 4});
  const MfigPoint sun = polar(*azimuth, *shade);
  room.boxes.push_back({sun.x - 7, sun.y - 7, sun.x + 7, sun.y + 7});
  // Each ring's value just outside it at the first clear bearing (north first, beside the "N"); a ring
  // with no clear place stays unnamed (the caption gives the scale, 0 to 255).
  for (std::size_t i = 0; i < room.rings.size(); ++i) {
    const double r = room.rings[i];
    const std::string value = std::to_string(k_levels[i]);
    const double w = fig_text_width(value, k_legend_font);
    std::vector<std::array<double, 2>> places{{258, 236 - r - 3}};
    for (const double bearing : {20.0, 40.0, 340.0, 320.0, 140.0, 160.0, 200.0, 220.0, 90.0, 270.0}) {
      const double t = bearing * 0.017453292519943295;
      places.push_back({250 + r * std::sin(t) + (bearing < 180 ? 4 : -4 - w),
                        236 - r * std::cos(t) + (bearing < 90 || bearing > 270 ? -4 : 13)});
    }
    room.write(canvas, places, "start", value);
  }
  fig_fragment(canvas.body, "<circle class=\"{c}\" cx=\"{}\" cy=\"{}\" r=\"6\"/>", {sun.x, sun.y}, {k_marker_class});
  figkit_text_in_bounds(canvas, 16, 22, "start", k_value_text, headline);

  const std::optional<double> cell_size = engine_si_find(ctx.answer->si, "cell_size");
  const std::optional<double> illumination = engine_answer_number(*ctx.answer, "illumination");
  if (!cell_size || !illumination) return std::nullopt;
  const std::string caption =
      "Hillshade of the stated 3 × 3 window (cell size " + mfig_measure6(*cell_size) +
      " m) as the sun goes round: distance from the centre is the hillshade value (0 to 255) the model returns for a "
      "sun at that azimuth (clockwise from north, every 10°), at altitudes " +
      mfig_fmt_num(*altitude) + " and " + mfig_fmt_num(contrast) + ". Marked: the sun at " + mfig_fmt_num(*azimuth) +
      ", altitude " + mfig_fmt_num(*altitude) + ", hillshade " + mfig_num6(*shade) + " (illumination " +
      mfig_num6(*illumination) + ").";
  return figkit_model_figure(ctx, "compass", "Hillshade as the sun's azimuth turns", caption, canvas.body, 440);
}

}  // namespace telvar::model
