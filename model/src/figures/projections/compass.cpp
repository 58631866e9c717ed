// The compass of the azimuthal equidistant projection: the stated point and eleven more on its parallel,
// each the model's re-solve with another longitude, drawn from the projection centre along the returned
// initial azimuth at a radius in proportion to the returned geodesic distance.
#include <algorithm>
#include <array>
#include <cmath>

#include "base/num.h"
#include "figures/plot_kit.h"
#include "figures/projections/projection_figures.h"
#include "figures/text_width.h"
#include "solve/answer.h"
#include "solve/figure_context.h"

namespace telvar::model {

namespace {

// The canvas: centre, outer ring and direction-label radius in pixels.
constexpr double k_width = 520, k_height = 440;
constexpr double k_cx = 230, k_cy = 236;
// Direction labels are centred 16 px outside the outer ring, so they stay clear of its line.
constexpr double k_outer_px = 170, k_label_px = 186;
constexpr double k_rad = 3.14159265358979323846 / 180;

// Entry i stands for the azimuth 30·i degrees; the loop that places these labels computes the
// angle from the index, so the order matters.
constexpr std::array<std::string_view, 12> k_directions = {"N", "30°",  "60°",  "E", "120°", "150°",
                                                           "S", "210°", "240°", "W", "300°", "330°"};

struct Pixel {
  double x, y;
};

struct TextBox {
  double left, top, right, bottom;
};

// The box of a text written at (x, y) with the anchor, as tall as its capitals and descenders.
TextBox box_of(double x, double y, std::string_view anchor, std::string_view text, FigFont font) {
  const double w = fig_text_width(text, font);
  const double left = anchor == "end" ? x - w : anchor == "middle" ? x - w / 2 : x;
  return {left - 1, y - 0.76 * font.size, left + w + 1, y + 0.24 * font.size};
}

// The comparisons are strict, so boxes that only share an edge do not meet.
bool meets(const TextBox& a, const TextBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Takes metres but an outer ring in km, hence the division by 1000. Pixel y grows downwards, so
// the cosine is subtracted and azimuth 0 points straight up. With an outer ring of 10000 km,
// 5000000 m at azimuth 90 is 85 px to the right of the centre: (315, 236).
Pixel at(double distance_m, double azimuth_deg, double outer_km) {
  const double r = distance_m * k_outer_px / 1000 / outer_km;
  return {k_cx + r * std::sin(azimuth_deg * k_rad), k_cy - r * std::cos(azimuth_deg * k_rad)};
}

}  // namespace

// The label already ends in its degree sign, so only the azimuth gets one here.
std::vector<std::string> mfig_compass_others_texts(std::span<const CompassTarget> targets) {
  std::vector<std::string> texts;
  for (const CompassTarget& t : targets)
    texts.push_back("longitude " + t.label + ": " + mfig_measure4(t.distance / 1000) + " km at " + mfig_num6(t.azimuth) +
                    "°");
  return texts;
}

// Takes the first step that needs at most four rings and rounds the outer ring up to a whole
// number of steps. For 7300 km the steps 500 and 1000 would need too many, 2000 gives 3.65, so the
// result is step 2000 and outer 8000. Above 20000 km the step stays 10000. The distance must be
// positive: 0 would give an outer ring of 0, which the pixel scale divides by.
CompassRings mfig_compass_rings(double km) {
  double step = 10000;
  for (const double candidate : {500.0, 1000.0, 2000.0, 2500.0, 5000.0})
    if (km / candidate <= 4) {
      step = candidate;
      break;
    }
  return {step, step * std::ceil(km / step)};
}

std::optional<Figure> mfig_azimuthal_compass(FigureContext& ctx) {
  const Answer& answer = *ctx.answer;
  const auto lat = engine_si_find(answer.si, "lat"), lon = engine_si_find(answer.si, "lon");
  const auto lat0 = engine_si_find(answer.si, "lat0"), lon0 = engine_si_find(answer.si, "lon0");
  const auto distance = engine_answer_number(answer, "distance");
  const auto azimuth = engine_answer_number(answer, "azimuth");
  if (!lat || !lon || !lat0 || !lon0 || !distance || !azimuth) return std::nullopt;

  std::vector<CompassTarget> targets;
  // Offset 0 is left out because that is the stated point, which comes from the answer itself and
  // is drawn separately.
  for (int offset = 30; offset <= 330; offset += 30) {
    double lambda = *lon + offset;
    // For a stated longitude of at most 180 one subtraction is enough, since the sum is at most
    // 510: 170 + 30 = 200 becomes -160.
    if (lambda > 180) lambda -= 360;
    const std::optional<Answer> other = engine_resolve_numbers(ctx, {{"lon", lambda}});
    // A failed re-solve costs only its own point; the figure goes on with the others.
    if (!other) continue;
    const auto d = engine_answer_number(*other, "distance");
    const auto a = engine_answer_number(*other, "azimuth");
    // The limit is one metre, and the negated comparison also drops a NaN distance.
    if (!d || !a || !(*d > 1)) continue;  // the centre itself has no direction
    targets.push_back({mfig_num4(lambda) + "°", *d, *a});
  }

  // The stated point takes part in the maximum, so the outer ring encloses it as well as the
  // targets.
  double largest = *distance;
  for (const CompassTarget& t : targets) largest = std::max(largest, t.distance);
  // Rejects zero, and also NaN, before the ring scale is built from the value.
  if (!(largest > 0)) return std::nullopt;
  const CompassRings rings = mfig_compass_rings(largest / 1000);

  FigCanvas canvas{{}, k_width, k_height};
  std::vector<TextBox> taken;  // the texts written so far, that a target's label keeps off
  // Starts at one step, so no ring of radius 0 is drawn at the centre, and the small tolerance
  // keeps the outermost ring in. Step 2000 with outer 8000 gives radii of 42.5, 85, 127.5 and 170
  // px.
  for (double m = rings.step; m <= rings.outer + 1e-9; m += rings.step) {
    const double r = m * k_outer_px / rings.outer;
    fig_fragment(canvas.body, "<circle class=\"kop-c4\" cx=\"{:.0}\" cy=\"{:.0}\" r=\"{}\" stroke-dasharray=\"4 4\"/>",
                 {k_cx, k_cy, r});
    // The ring's label sits at 140° from north, out of the way of the usual northern targets.
    const double x = k_cx + r * 0.6427876096865395 + 4, y = k_cy + 14 + r * 0.7660444431189779;
    figkit_text_in_bounds(canvas, x, y, "start", "kop-lt", mfig_measure6(m) + " km");
    taken.push_back(box_of(x, y, "start", mfig_measure6(m) + " km", k_legend_font));
  }
  // The extra 5 px lowers the baseline so that the text is roughly centred on its radius.
  for (std::size_t i = 0; i < k_directions.size(); ++i) {
    const double theta = 30.0 * static_cast<double>(i) * k_rad;
    const double x = k_cx + k_label_px * std::sin(theta), y = k_cy - k_label_px * std::cos(theta) + 5;
    figkit_text_in_bounds(canvas, x, y, "middle", "kop-lt", k_directions[i]);
    taken.push_back(box_of(x, y, "middle", k_directions[i], k_legend_font));
  }
  // Runs after the ring and direction labels because their boxes must already be in taken for the
  // overlap test below to see them.
  for (const CompassTarget& t : targets) {
    const Pixel p = at(t.distance, t.azimuth, rings.outer);
    fig_fragment(canvas.body, "<path class=\"kop-c3\" d=\"M{:.0},{:.0} L{},{}\"/>", {k_cx, k_cy, p.x, p.y});
    fig_fragment(canvas.body, "<circle class=\"kop-d3\" cx=\"{}\" cy=\"{}\" r=\"3.2\"/>", {p.x, p.y});
    // Beside the point on its own side, else on the other, above or below it; a label with no free
    // place is left out (the caption lists every target).
    const bool east = std::sin(t.azimuth * k_rad) >= 0;
    struct Place {
      double x, y;
      std::string_view anchor;
    };
    const Place places[] = {{east ? p.x + 6 : p.x - 6, p.y + 4, east ? "start" : "end"},
                            {east ? p.x - 6 : p.x + 6, p.y + 4, east ? "end" : "start"},
                            {p.x, p.y - 7, "middle"},
                            {p.x, p.y + 16, "middle"}};
    // The first free place wins and its box is recorded, so targets with smaller longitude offsets
    // take precedence over later ones.
    for (const Place& place : places) {
      const TextBox box = box_of(place.x, place.y, place.anchor, t.label, k_legend_font);
      if (box.left < 4 || box.right > k_width - 4 || box.top < 4 || box.bottom > k_height - 4 ||
          std::any_of(taken.begin(), taken.end(), [&](const TextBox& b) { return meets(box, b); }))
        continue;
      figkit_text_in_bounds(canvas, place.x, place.y, place.anchor, "kop-lt", t.label);
      taken.push_back(box);
      break;
    }
  }
  // Appended after the targets because SVG paints in document order: the stated point's line and
  // dot lie over theirs. The centre dot follows and covers the ends where the lines meet.
  const Pixel p = at(*distance, *azimuth, rings.outer);
  fig_fragment(canvas.body,
               "<path class=\"kop-c\" d=\"M{:.0},{:.0} L{},{}\"/><circle class=\"kop-m\" cx=\"{}\" cy=\"{}\" r=\"6\"/>",
               {k_cx, k_cy, p.x, p.y, p.x, p.y});
  figkit_key_dot(canvas.body, k_cx, k_cy);

  const std::string stated_point = mfig_fmt_num(*lat) + ", " + mfig_fmt_num(*lon);
  figkit_text_in_bounds(canvas, 16, 22, "start", "kop-bt",
                        "centre " + mfig_fmt_num(*lat0) + ", " + mfig_fmt_num(*lon0));
  figkit_text_in_bounds(canvas, 16, 40, "start", "kop-vt",
                        stated_point + ": " + mfig_measure6(*distance / 1000) + " km at " + mfig_fmt_num(*azimuth));
  figkit_text_in_bounds(canvas, 504, 22, "end", "kop-lt", "azimuth from north, geodesic distance");

  const std::vector<std::string> others = mfig_compass_others_texts(targets);
  const std::string caption =
      "Points at latitude " + mfig_fmt_num(*lat) + " seen from " + mfig_fmt_num(*lat0) + ", " + mfig_fmt_num(*lon0) +
      " as the model computes them: each line points along the initial azimuth, clockwise from north, its length the "
      "geodesic distance (an azimuthal equidistant view). Marked: longitude " +
      mfig_fmt_num(*lon) + ", " + mfig_measure6(*distance / 1000) + " km at " + mfig_fmt_num(*azimuth) +
      ". Others: " + fig_join(others, ", ") + ".";
  return figkit_model_figure(ctx, "compass", "Seen from the centre: azimuth and distance", caption, canvas.body,
                             k_height);
}

}  // namespace telvar::model
